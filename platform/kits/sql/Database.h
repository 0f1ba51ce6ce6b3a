#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    bool executeUpdate(std::string_view sql, std::initializer_list<Value> arguments = {});
    ResultSet executeQuery(std::string_view sql, std::initializer_list<Value> arguments = {});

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
    sqlite3_stmt* prepare(std::string_view sql, std::initializer_list<Value> arguments,
                          CachedPtr& cached);
    static void release(sqlite3_stmt* statement, const CachedPtr& cached);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, CachedPtr> statements_;
};

}  // namespace kits::sql
