#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kits/sql/ResultSet.h"
#include "platform/kits/sql/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kits::sql {

// One SQLite connection, reached only through its DatabaseQueue. Prepared
// statements are kept by their text and reused. A closed (or never opened)
// database fails every statement and answers every query with no rows.
class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file and checks it; a file that is not a
    // database or fails the check opens as damaged (see isDamaged).
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // Copies every committed row from the write-ahead log into the main file
    // and empties the log, so the file alone holds the data.
    bool checkpoint();

    // Whether the file turned out not to be a database, or damaged, on open or
    // in any statement since; what SQLite said then. Cleared by open().
    bool isDamaged() const { return !damage_.empty(); }
    const std::string& damage() const { return damage_; }

    bool executeUpdate(std::string_view sql, std::initializer_list<Value> arguments = {});
    bool executeUpdate(std::string_view sql, const std::vector<Value>& arguments);
    ResultSet executeQuery(std::string_view sql, std::initializer_list<Value> arguments = {});
    ResultSet executeQuery(std::string_view sql, const std::vector<Value>& arguments);

    // The row id of the last successful insert on this connection; 0 before any.
    long long lastInsertRowId() const;

    bool tableExists(std::string_view table);
    bool columnExists(std::string_view column, std::string_view table);

    bool beginTransaction() { return executeUpdate("BEGIN EXCLUSIVE TRANSACTION"); }
    bool commit() { return executeUpdate("COMMIT TRANSACTION"); }
    bool rollback() { return executeUpdate("ROLLBACK TRANSACTION"); }

  private:
    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
        bool orphaned = false;  // the database closed while a result set held it
    };
    using CachedPtr = std::shared_ptr<Cached>;
    // A bound statement: the cached one when it is free, else a new one that
    // is finalised after use (a query inside a running one). None on failure.
    sqlite3_stmt* prepare(std::string_view sql, std::span<const Value> arguments,
                          CachedPtr& cached);
    static void release(sqlite3_stmt* statement, const CachedPtr& cached);
    bool update(std::string_view sql, std::span<const Value> arguments);
    ResultSet query(std::string_view sql, std::span<const Value> arguments);
    // Notes a result code that says the file is not a database or is damaged.
    void noteResult(int rc);

    sqlite3* db_ = nullptr;
    // Looked up by the caller's text as it is: no copy per statement run.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, CachedPtr, TextHash, std::equal_to<>> statements_;
    std::string damage_;
};

}  // namespace kits::sql
