#include "platform/kits/sql/DatabaseQueue.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kits::sql {

namespace {
// The queues whose work this thread is running, innermost last.
thread_local std::vector<const DatabaseQueue*> tRunning;
}  // namespace

DatabaseQueue::DatabaseQueue(const std::string& path, std::string label)
    : path_(path), label_(std::move(label)) {
    if (!path_.empty()) inDatabase([this](Database& db) { db.open(path_); });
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
}

void DatabaseQueue::close() {
    inDatabase([](Database& db) { db.close(); });
}

}  // namespace kits::sql
