#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace zvtest {

// A database file read or prepared the way another program would, beside the
// app's own connection. The test links SQLite itself.
class RawSqliteFile {
  public:
    explicit RawSqliteFile(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawSqliteFile() { sqlite3_close(db_); }
    RawSqliteFile(const RawSqliteFile&) = delete;
    RawSqliteFile& operator=(const RawSqliteFile&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(error, nullptr) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }
    // "name TYPE" of every column, in order.
    std::vector<std::string> columns(const std::string& table) {
        return rows("SELECT name || ' ' || type FROM pragma_table_info('" + table + "')");
    }
    // The first column of every row, as text ("NULL" for null).
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(s, 0);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(s);
        return out;
    }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace zvtest
