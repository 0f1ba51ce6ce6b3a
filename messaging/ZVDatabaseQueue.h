#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// One value bound to a statement parameter: NULL, an integer (flags as 0 or
// 1), a floating number or a text. Values are only ever bound, never spliced
// into statement text.
class ZVSqlValue {
  public:
    ZVSqlValue() = default;  // NULL
    ZVSqlValue(std::nullopt_t) {}
    ZVSqlValue(bool flag) : value_(static_cast<long long>(flag ? 1 : 0)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) ZVSqlValue(T number)
        : value_(static_cast<long long>(number)) {}
    ZVSqlValue(double number) : value_(number) {}
    ZVSqlValue(std::string text) : value_(std::move(text)) {}
    ZVSqlValue(const char* text) : value_(std::string(text)) {}
    ZVSqlValue(std::string_view text) : value_(std::string(text)) {}
    template <class T>
    ZVSqlValue(const std::optional<T>& value) {
        if (value) *this = ZVSqlValue(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const std::variant<std::monostate, long long, double, std::string>& value() const {
        return value_;
    }

  private:
    std::variant<std::monostate, long long, double, std::string> value_;
};

// The rows of one query, read forward once. Column readers take NULL as 0,
// false or none. Live only inside the database work that made it.
class ZVResultSet {
  public:
    ZVResultSet() = default;  // no rows
    ZVResultSet(ZVResultSet&& other) noexcept;
    ZVResultSet& operator=(ZVResultSet&& other) noexcept;
    ZVResultSet(const ZVResultSet&) = delete;
    ZVResultSet& operator=(const ZVResultSet&) = delete;
    ~ZVResultSet();

    bool next();
    // Releases the statement early; next() then answers false.
    void close();

    int columnIndex(std::string_view name) const;  // -1 when absent
    bool columnIsNull(int column) const;
    long long longLongForColumn(int column) const;
    int intForColumn(int column) const;
    bool boolForColumn(int column) const;
    double doubleForColumn(int column) const;
    std::optional<long long> optionalLongLongForColumn(int column) const;
    std::optional<std::string> stringForColumn(int column) const;

    bool columnIsNull(std::string_view name) const { return columnIsNull(columnIndex(name)); }
    long long longLongForColumn(std::string_view name) const {
        return longLongForColumn(columnIndex(name));
    }
    int intForColumn(std::string_view name) const { return intForColumn(columnIndex(name)); }
    double doubleForColumn(std::string_view name) const {
        return doubleForColumn(columnIndex(name));
    }
    std::optional<long long> optionalLongLongForColumn(std::string_view name) const {
        return optionalLongLongForColumn(columnIndex(name));
    }
    std::optional<std::string> stringForColumn(std::string_view name) const {
        return stringForColumn(columnIndex(name));
    }

  private:
    friend class ZVDatabase;
    // Called with the statement when the set is done with it.
    using Release = std::function<void(sqlite3_stmt*)>;
    ZVResultSet(sqlite3_stmt* statement, Release release);
    bool validColumn(int column) const;

    sqlite3_stmt* statement_ = nullptr;
    Release release_;
    bool hasRow_ = false;
};

// One SQLite connection, reached only through its ZVDatabaseQueue. Prepared
// statements are kept by their text and reused. A closed (or never opened)
// database fails every statement and answers every query with no rows.
class ZVDatabase {
  public:
    ZVDatabase() = default;
    ~ZVDatabase();
    ZVDatabase(const ZVDatabase&) = delete;
    ZVDatabase& operator=(const ZVDatabase&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    bool executeUpdate(std::string_view sql, std::initializer_list<ZVSqlValue> arguments = {});
    ZVResultSet executeQuery(std::string_view sql,
                             std::initializer_list<ZVSqlValue> arguments = {});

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
    sqlite3_stmt* prepare(std::string_view sql, std::initializer_list<ZVSqlValue> arguments,
                          CachedPtr& cached);
    static void release(sqlite3_stmt* statement, const CachedPtr& cached);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, CachedPtr> statements_;
};

// A database file used through one serial queue: its pieces of work run one at
// a time, each to its end, and the caller waits for its turn. As a
// synchronous dispatch onto a serial queue does, the work runs on the
// caller's thread, so a call costs no thread switch.
//
// Work that calls inDatabase again from inside (a result callback that asks
// the same database) would wait for itself on a plain serial queue; here it
// runs at once instead, and is counted, so tests can tell that somebody did it.
class ZVDatabaseQueue {
  public:
    // An empty path gives a queue whose database is never open.
    ZVDatabaseQueue(const std::string& path, std::string label);
    ~ZVDatabaseQueue();  // closes
    ZVDatabaseQueue(const ZVDatabaseQueue&) = delete;
    ZVDatabaseQueue& operator=(const ZVDatabaseQueue&) = delete;

    void inDatabase(const std::function<void(ZVDatabase&)>& work);
    void close();

    const std::string& path() const { return path_; }
    const std::string& label() const { return label_; }
    std::size_t reentrantCallCount() const { return reentrantCalls_; }

  private:
    bool isCurrent() const;

    std::string path_;
    std::string label_;
    std::mutex mutex_;
    ZVDatabase db_;
    std::atomic<std::size_t> reentrantCalls_{0};
};
