/*
 * Implements one SQLite connection. open checks the file and, when it is damaged, still opens but
 * marks it instead of failing. executeUpdate and executeQuery both go through prepare, which
 * reuses one cached statement per SQL text or makes a one-off statement when the cached one is
 * busy, and through release, which resets a cached statement or finalises a one-off. A query hands
 * its statement to a ResultSet, whose release callback records the last step's code and gives the
 * statement back. Every SQLite result passed to noteResult can mark the connection damaged, and
 * only open clears that mark.
 */
#include "platform/kits/sql/Database.h"

#include <sqlite3.h>

#include <type_traits>
#include <utility>
#include <variant>

namespace kits::sql {

// Closing finalises each free cached statement; one still held by a live result set is marked
// orphaned and finalised when that set lets it go.
Database::~Database() {
    close();
}

bool Database::open(const std::string& path) {
    // The previous connection and its cached statements are dropped first, so a statement prepared
    // against the old file is never reused on the new one.
    close();
    damage_.clear();
    sqlite3* db = nullptr;
    // With SQLITE_OPEN_CREATE a missing file is created; on failure SQLite may still hand back a
    // handle, which is closed before returning false.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    // Another connection to the same file (a sign-in that replaced this one
    // and is still closing) gets a moment before a statement fails.
    sqlite3_busy_timeout(db, 2000);
    // SQLite opens any file and only finds out on first use that it is not a
    // database, or that pages are missing: look at every page now, so a damaged
    // store is found before anything is written into it.
    {
        ResultSet check = executeQuery("PRAGMA quick_check");
        if (check.next()) {
            const auto verdict = check.stringForColumn(0);
            if (verdict != "ok") damage_ = verdict.value_or("failed the check");
        }
    }
    // A damaged file still returns true so the caller can read isDamaged; no journal settings are
    // written into it.
    if (isDamaged()) return true;
    // Write-ahead logging: a commit appends to the log without waiting for the
    // disk, and a crash still leaves a consistent database.
    noteResult(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr,
                            nullptr, nullptr));
    return true;
}

void Database::close() {
    // A statement that a live ResultSet is still stepping cannot be finalised under it. It is
    // flagged orphaned instead, and release finalises it once the set is done, since its map entry
    // is gone by then.
    for (auto& [sql, cached] : statements_) {
        if (cached->inUse) {
            cached->orphaned = true;
        } else {
            sqlite3_finalize(cached->statement);
            cached->statement = nullptr;
        }
    }
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);  // waits for orphaned statements to finish
    db_ = nullptr;
}

bool Database::checkpoint() {
    if (!db_) return false;
    // TRUNCATE mode also cuts the log file to zero bytes after a full checkpoint; any result other
    // than SQLITE_OK, such as SQLITE_BUSY, gives false.
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    noteResult(rc);
    return rc == SQLITE_OK;
}

void Database::noteResult(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB (267 = 11 | 1<<8)
    // masks to SQLITE_CORRUPT (11). Only the first damage message is kept.
    const int primary = rc & 0xFF;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && damage_.empty())
        damage_ = sqlite3_errstr(rc);
}

sqlite3_stmt* Database::prepare(std::string_view sql, std::span<const Value> arguments,
                                CachedPtr& cached) {
    if (!db_) return nullptr;
    sqlite3_stmt* statement = nullptr;
    auto it = statements_.find(sql);
    // When the cached statement is in use (the same query run inside a loop over its own rows), a
    // fresh one is prepared; because the text already has an entry, cached stays null and release
    // finalises that one-off.
    if (it != statements_.end() && !it->second->inUse) {
        cached = it->second;
        statement = cached->statement;
    } else {
        const int rc =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (rc != SQLITE_OK) {
            noteResult(rc);
            sqlite3_finalize(statement);
            return nullptr;
        }
        if (it == statements_.end()) {
            cached = std::make_shared<Cached>();
            cached->statement = statement;
            statements_.emplace(std::string(sql), cached);
        }
    }
    if (cached) cached->inUse = true;

    // Parameters are numbered from 1, so the first argument binds to ?1.
    int index = 1;
    for (const Value& argument : arguments) {
        int rc = SQLITE_OK;
        // Each variant alternative picks its bind call; text is bound with SQLITE_TRANSIENT so
        // SQLite copies it, since a query's arguments are gone before its ResultSet steps.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    rc = sqlite3_bind_null(statement, index);
                else if constexpr (std::is_same_v<T, long long>)
                    rc = sqlite3_bind_int64(statement, index, v);
                else if constexpr (std::is_same_v<T, double>)
                    rc = sqlite3_bind_double(statement, index, v);
                else
                    rc = sqlite3_bind_text(statement, index, v.data(), static_cast<int>(v.size()),
                                           SQLITE_TRANSIENT);
            },
            argument.value());
        if (rc != SQLITE_OK) {
            // A failed bind gives the statement back at once: reset when cached, finalised when
            // one-off.
            release(statement, cached);
            return nullptr;
        }
        ++index;
    }
    return statement;
}

void Database::release(sqlite3_stmt* statement, const CachedPtr& cached) {
    if (!cached || cached->orphaned) {
        sqlite3_finalize(statement);
        return;
    }
    // Reset rewinds the statement, and clear_bindings sets every parameter back to NULL, so a
    // later run with fewer arguments cannot pick up old values.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    cached->inUse = false;
}

bool Database::executeUpdate(std::string_view sql, std::initializer_list<Value> arguments) {
    return update(sql, {arguments.begin(), arguments.size()});
}

bool Database::executeUpdate(std::string_view sql, const std::vector<Value>& arguments) {
    return update(sql, arguments);
}

ResultSet Database::executeQuery(std::string_view sql, std::initializer_list<Value> arguments) {
    return query(sql, {arguments.begin(), arguments.size()});
}

ResultSet Database::executeQuery(std::string_view sql, const std::vector<Value>& arguments) {
    return query(sql, arguments);
}

bool Database::update(std::string_view sql, std::span<const Value> arguments) {
    CachedPtr cached;
    sqlite3_stmt* statement = prepare(sql, arguments, cached);
    if (!statement) return false;
    // Rows that an update returns are stepped past and dropped; only SQLITE_DONE counts as
    // success.
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    noteResult(rc);
    release(statement, cached);
    return rc == SQLITE_DONE;
}

ResultSet Database::query(std::string_view sql, std::span<const Value> arguments) {
    CachedPtr cached;
    sqlite3_stmt* statement = prepare(sql, arguments, cached);
    if (!statement) return {};
    // The set lives only inside the work that made it, so this outlives it.
    return ResultSet(statement, [this, cached](sqlite3_stmt* s, int lastStep) {
        // Routing the last step's code through noteResult lets corruption met while reading rows
        // mark the database damaged.
        noteResult(lastStep);
        release(s, cached);
    });
}

long long Database::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool Database::tableExists(std::string_view table) {
    ResultSet rows = executeQuery(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)", {table});
    return rows.next();
}

bool Database::columnExists(std::string_view column, std::string_view table) {
    ResultSet rows = executeQuery(
        "SELECT name FROM pragma_table_info(?) WHERE lower(name) = lower(?)", {table, column});
    return rows.next();
}

}  // namespace kits::sql
