#include "platform/kits/sql/DatabaseQueue.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace kits::sql {

namespace {
// The queues whose work this thread is running, innermost last.
thread_local std::vector<const DatabaseQueue*> tRunning;

// Moves the file, with its write-ahead log, out of the way; the shared-memory
// index only describes that log and goes with it.
void setAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string aside = path + ".unreadable";
    fs::remove(aside + "-wal", error);
    fs::rename(path, aside, error);
    if (fs::exists(path + "-wal", error)) fs::rename(path + "-wal", aside + "-wal", error);
    fs::remove(path + "-shm", error);
}
}  // namespace

DatabaseQueue::DatabaseQueue(const std::string& path, std::string label, Schema schema)
    : path_(path), label_(std::move(label)), schema_(std::move(schema)) {
    if (!path_.empty()) inDatabase([this](Database&) { open(); });
}

void DatabaseQueue::open() {
    if (!db_.open(path_)) return;
    if (db_.isDamaged()) {
        startAnew();
        return;
    }
    if (schema_) schema_(db_);
}

void DatabaseQueue::startAnew() {
    std::fprintf(
        stderr,
        "%s: the database file is damaged (%s); set aside as .unreadable, a new one started\n",
        label_.c_str(), db_.damage().c_str());
    db_.close();
    setAside(path_);
    if (db_.open(path_) && schema_) schema_(db_);
}

DatabaseQueue::~DatabaseQueue() {
    close();
}

bool DatabaseQueue::isCurrent() const {
    return std::find(tRunning.begin(), tRunning.end(), this) != tRunning.end();
}

void DatabaseQueue::inDatabase(const std::function<void(Database&)>& work) {
    if (isCurrent()) {
        ++reentrantCalls_;
        work(db_);
        return;
    }
    std::lock_guard lock(mutex_);
    tRunning.push_back(this);
    struct Leave {
        ~Leave() { tRunning.pop_back(); }
    } leave;
    work(db_);
    // Outermost only: no result set of the work is alive any more.
    if (db_.isOpen() && db_.isDamaged()) startAnew();
}

void DatabaseQueue::checkpoint() {
    inDatabase([](Database& db) { db.checkpoint(); });
}

void DatabaseQueue::close() {
    inDatabase([](Database& db) { db.close(); });
}

}  // namespace kits::sql
