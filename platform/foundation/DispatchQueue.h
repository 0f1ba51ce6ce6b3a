#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace foundation {

class DispatchWorkItem;
namespace testing {
class GlobalQueueHold;
}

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
    // Waits for the queued tasks, unless called from the queue's own task:
    // then that worker finishes what is queued and ends by itself.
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
    // What the workers use. Each worker holds it, so a task that destroys the
    // queue (by dropping the last reference to its owner) leaves its own
    // worker running on live state; delayed calls hold it too.
    struct State;
    friend std::shared_ptr<DispatchWorkItem> dispatchAfter(double, DispatchQueue&,
                                                           std::function<void()>);
    friend class testing::GlobalQueueHold;

    DispatchQueue(std::string label, Kind kind);

    std::string label_;
    Kind kind_;
    std::shared_ptr<State> state_;
};

// A delayed call that can be cancelled before it runs.
class DispatchWorkItem {
  public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

  private:
    std::atomic<bool> cancelled_{false};
};

// Runs task on queue after `seconds` of the main run loop's clock. The call
// keeps the queue's state: it runs even when the queue is destroyed meanwhile.
std::shared_ptr<DispatchWorkItem> dispatchAfter(double seconds, DispatchQueue& queue,
                                                std::function<void()> task);

}  // namespace foundation
