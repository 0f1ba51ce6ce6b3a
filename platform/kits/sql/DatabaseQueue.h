#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "platform/kits/sql/Database.h"

namespace kits::sql {

// A database file used through one serial queue: its pieces of work run one at
// a time, each to its end, and the caller waits for its turn. As a
// synchronous dispatch onto a serial queue does, the work runs on the
// caller's thread, so a call costs no thread switch.
//
// Work that calls inDatabase again from inside (a result callback that asks
// the same database) would wait for itself on a plain serial queue; here it
// runs at once instead, and is counted, so tests can tell that somebody did it.
//
// A file that turns out damaged, when opened or in any statement later, is
// set aside as "<name>.unreadable" beside it (its write-ahead log as
// "<name>.unreadable-wal"), said once on stderr under the queue's label, and
// a new file is started with the schema; the work that met the damage has
// seen its statements fail.
class DatabaseQueue {
  public:
    // Lays out or upgrades the tables: run on open and on every new file.
    using Schema = std::function<void(Database&)>;

    // An empty path gives a queue whose database is never open.
    DatabaseQueue(const std::string& path, std::string label, Schema schema = {});
    ~DatabaseQueue();  // closes
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    void inDatabase(const std::function<void(Database&)>& work);
    void close();
    // See Database::checkpoint; the database stays open.
    void checkpoint();

    const std::string& path() const { return path_; }
    const std::string& label() const { return label_; }
    std::size_t reentrantCallCount() const { return reentrantCalls_; }

  private:
    bool isCurrent() const;
    void open();
    void startAnew();

    std::string path_;
    std::string label_;
    Schema schema_;
    std::mutex mutex_;
    Database db_;
    std::atomic<std::size_t> reentrantCalls_{0};
};

}  // namespace kits::sql
