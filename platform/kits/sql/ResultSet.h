#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace kits::sql {

// The rows of one query, read forward once. Column readers take NULL as 0,
// false or none. Live only inside the database work that made it.
class ResultSet {
  public:
    ResultSet() = default;  // no rows
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&& other) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;
    ~ResultSet();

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
    friend class Database;
    // Called with the statement when the set is done with it, and the result
    // code of its last step (SQLITE_OK when it never stepped).
    using Release = std::function<void(sqlite3_stmt*, int lastStep)>;
    ResultSet(sqlite3_stmt* statement, Release release);
    bool validColumn(int column) const;

    sqlite3_stmt* statement_ = nullptr;
    Release release_;
    bool hasRow_ = false;
    int lastStep_ = 0;
};

}  // namespace kits::sql
