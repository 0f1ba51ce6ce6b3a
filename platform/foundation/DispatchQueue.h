#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace foundation {

// Queues shaped like the platform's: the main queue (the main run loop), the
// global concurrent queue (a growing thread pool; work may block) and named
// serial queues, each with its own worker thread.
class DispatchQueue {
  public:
    using Task = std::function<void()>;
    enum class Kind { Main, Concurrent, Serial };

    static DispatchQueue& main();
    static DispatchQueue& global();

    // A serial queue with the given label ("com.zorvel.audioCodec").
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    void async(Task task);
    // Runs task and waits for it. Called from the queue itself (or the main
    // thread for the main queue) it runs inline instead of deadlocking.
    void sync(const Task& task);

    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }
    bool isCurrent() const;

    // Blocks until every task queued so far has run (tests, shut-down).
    void drain();

  private:
    DispatchQueue(std::string label, Kind kind);
    void workerLoop();
    void spawnWorkerLocked();

    std::string label_;
    Kind kind_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idleCv_;
    std::deque<Task> tasks_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    std::size_t running_ = 0;
    bool stopping_ = false;
};

// A delayed call that can be cancelled before it runs.
class DispatchWorkItem {
  public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

  private:
    std::atomic<bool> cancelled_{false};
};

// Runs task on queue after `seconds` of the main run loop's clock.
std::shared_ptr<DispatchWorkItem> dispatchAfter(double seconds, DispatchQueue& queue,
                                                std::function<void()> task);

}  // namespace foundation
