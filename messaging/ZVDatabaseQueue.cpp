/*
 * Wraps one SQLite connection: ZVDatabase opens it, caches a prepared statement per SQL text and
 * binds ZVSqlValue arguments; ZVResultSet steps a query's statement and hands it back through a
 * release callback; ZVDatabaseQueue serialises access with a mutex. A statement is marked inUse
 * from prepare until release, so a second query with the same SQL while the first is open gets its
 * own uncached statement. Work running on a queue may call inDatabase on that queue again; the
 * thread-local tRunning list lets it run directly instead of locking the mutex a second time.
 */
#include "messaging/ZVDatabaseQueue.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

// ---- ZVResultSet

ZVResultSet::ZVResultSet(sqlite3_stmt* statement, Release release)
    : statement_(statement), release_(std::move(release)) {}

// The source is left without a statement, so its destructor releases nothing.
ZVResultSet::ZVResultSet(ZVResultSet&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      release_(std::move(other.release_)),
      hasRow_(std::exchange(other.hasRow_, false)) {}

ZVResultSet& ZVResultSet::operator=(ZVResultSet&& other) noexcept {
    if (this != &other) {
        // Releases this set's own statement before taking over the other's.
        close();
        statement_ = std::exchange(other.statement_, nullptr);
        release_ = std::move(other.release_);
        hasRow_ = std::exchange(other.hasRow_, false);
    }
    return *this;
}

ZVResultSet::~ZVResultSet() {
    close();
}

bool ZVResultSet::next() {
    if (!statement_) return false;
    // Any result other than SQLITE_ROW, done or error, ends the iteration.
    hasRow_ = sqlite3_step(statement_) == SQLITE_ROW;
    // Closing at the end returns the statement to the cache at once rather than at destruction.
    if (!hasRow_) close();
    return hasRow_;
}

void ZVResultSet::close() {
    hasRow_ = false;
    if (!statement_) return;
    // release_ either resets the cached statement or finalizes an uncached or orphaned one.
    if (release_) release_(statement_);
    statement_ = nullptr;
    release_ = nullptr;
}

int ZVResultSet::columnIndex(std::string_view name) const {
    if (!statement_) return -1;
    const int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(statement_, i);
        // Case-insensitive match returning the first column found; -1 when none matches or the set
        // is closed.
        if (column && sqlite3_stricmp(column, std::string(name).c_str()) == 0) return i;
    }
    return -1;
}

bool ZVResultSet::validColumn(int column) const {
    // hasRow_ is false before the first next() and after the end, so every getter then returns its
    // default.
    return hasRow_ && column >= 0 && column < sqlite3_column_count(statement_);
}

bool ZVResultSet::columnIsNull(int column) const {
    return !validColumn(column) || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

long long ZVResultSet::longLongForColumn(int column) const {
    // An invalid column and a stored 0 both give 0; optionalLongLongForColumn tells NULL apart.
    return validColumn(column) ? sqlite3_column_int64(statement_, column) : 0;
}

int ZVResultSet::intForColumn(int column) const {
    return validColumn(column) ? sqlite3_column_int(statement_, column) : 0;
}

double ZVResultSet::doubleForColumn(int column) const {
    return validColumn(column) ? sqlite3_column_double(statement_, column) : 0;
}

bool ZVResultSet::boolForColumn(int column) const {
    return longLongForColumn(column) != 0;
}

std::optional<long long> ZVResultSet::optionalLongLongForColumn(int column) const {
    if (columnIsNull(column)) return std::nullopt;
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::string> ZVResultSet::stringForColumn(int column) const {
    if (columnIsNull(column)) return std::nullopt;
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text) return std::nullopt;
    // Length comes from sqlite3_column_bytes, called after the text fetch, so embedded NUL bytes
    // survive.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

// ---- ZVDatabase

ZVDatabase::~ZVDatabase() {
    close();
}

bool ZVDatabase::open(const std::string& path) {
    // Reopening first closes the previous connection and its cached statements.
    close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even on failure, and it must still be closed.
        sqlite3_close_v2(db);
        return false;
    }
    // Another connection to the same file (a sign-in that replaced this one
    // and is still closing) gets a moment before a statement fails.
    sqlite3_busy_timeout(db, 2000);
    // Write-ahead logging: a commit appends to the log without waiting for the
    // disk, and a crash still leaves a consistent database.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr,
                 nullptr);
    db_ = db;
    return true;
}

void ZVDatabase::close() {
    for (auto& [sql, cached] : statements_) {
        // A statement still held by an open ZVResultSet is flagged so its later release finalizes
        // it instead of caching it.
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

sqlite3_stmt* ZVDatabase::prepare(std::string_view sql, std::initializer_list<ZVSqlValue> arguments,
                                  CachedPtr& cached) {
    if (!db_) return nullptr;
    sqlite3_stmt* statement = nullptr;
    // Cache lookup is by the exact SQL text, so differently spaced statements get separate
    // entries.
    auto it = statements_.find(std::string(sql));
    if (it != statements_.end() && !it->second->inUse) {
        cached = it->second;
        statement = cached->statement;
    } else {
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement,
                               nullptr) != SQLITE_OK) {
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

    // SQLite parameter indices start at 1.
    int index = 1;
    for (const ZVSqlValue& argument : arguments) {
        int rc = SQLITE_OK;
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
            // A failed bind hands the statement back now, as no caller will release it.
            release(statement, cached);
            return nullptr;
        }
        ++index;
    }
    return statement;
}

void ZVDatabase::release(sqlite3_stmt* statement, const CachedPtr& cached) {
    // Uncached or orphaned statements have no owner left in statements_ and are finalized.
    if (!cached || cached->orphaned) {
        sqlite3_finalize(statement);
        return;
    }
    // Reset and cleared bindings leave the cached statement ready for the next prepare.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    cached->inUse = false;
}

bool ZVDatabase::executeUpdate(std::string_view sql, std::initializer_list<ZVSqlValue> arguments) {
    CachedPtr cached;
    sqlite3_stmt* statement = prepare(sql, arguments, cached);
    if (!statement) return false;
    int rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    release(statement, cached);
    return rc == SQLITE_DONE;
}

ZVResultSet ZVDatabase::executeQuery(std::string_view sql,
                                     std::initializer_list<ZVSqlValue> arguments) {
    CachedPtr cached;
    sqlite3_stmt* statement = prepare(sql, arguments, cached);
    // A default result set has no statement, so next() returns false at once.
    if (!statement) return {};
    // The lambda holds cached, so the entry outlives a close() that clears statements_ while the
    // set is open.
    return ZVResultSet(statement, [cached](sqlite3_stmt* s) { release(s, cached); });
}

long long ZVDatabase::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool ZVDatabase::tableExists(std::string_view table) {
    ZVResultSet rows = executeQuery(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)", {table});
    return rows.next();
}

bool ZVDatabase::columnExists(std::string_view column, std::string_view table) {
    ZVResultSet rows = executeQuery(
        "SELECT name FROM pragma_table_info(?) WHERE lower(name) = lower(?)", {table, column});
    return rows.next();
}

// ---- ZVDatabaseQueue

namespace {
// The queues whose work this thread is running, innermost last.
thread_local std::vector<const ZVDatabaseQueue*> tRunning;
}  // namespace

ZVDatabaseQueue::ZVDatabaseQueue(const std::string& path, std::string label)
    : path_(path), label_(std::move(label)) {
    // Opening goes through inDatabase, so it happens under the queue's mutex like all other work.
    if (!path_.empty()) inDatabase([this](ZVDatabase& db) { db.open(path_); });
}

ZVDatabaseQueue::~ZVDatabaseQueue() {
    close();
}

bool ZVDatabaseQueue::isCurrent() const {
    // Searches the whole stack, so a nesting such as A, then B, then A again is recognised.
    return std::find(tRunning.begin(), tRunning.end(), this) != tRunning.end();
}

void ZVDatabaseQueue::inDatabase(const std::function<void(ZVDatabase&)>& work) {
    if (isCurrent()) {
        // Runs without the mutex, which this thread already holds through an outer call.
        ++reentrantCalls_;
        work(db_);
        return;
    }
    std::lock_guard lock(mutex_);
    // Pushed before the work and popped by Leave's destructor, so the stack stays correct even if
    // work throws.
    tRunning.push_back(this);
    struct Leave {
        ~Leave() { tRunning.pop_back(); }
    } leave;
    work(db_);
}

void ZVDatabaseQueue::close() {
    // Closing goes through the queue, so it waits for work running on other threads.
    inDatabase([](ZVDatabase& db) { db.close(); });
}
