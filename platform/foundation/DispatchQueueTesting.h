#pragma once

namespace foundation::testing {

// Blocks until no task is queued or running on any queue but the main one, or
// until timeoutSeconds of real time pass; true when none is left. Tests call
// it before dropping the main run loop's work, so that no worker still posts
// into the run loop, or reads what the test tears down, once a test has ended.
// Must not be called from a queue's own task.
bool waitForOutstandingWork(double timeoutSeconds);

// Holds back the global queue, so that a test can let something happen before
// work already handed to it starts: tasks queued on it while the hold lives
// start, in order, once it is released or destroyed; tasks queued before keep
// running. One hold at a time; drain() does not wait for held tasks.
class GlobalQueueHold {
  public:
    GlobalQueueHold();
    ~GlobalQueueHold();
    GlobalQueueHold(const GlobalQueueHold&) = delete;
    GlobalQueueHold& operator=(const GlobalQueueHold&) = delete;
    void release();

  private:
    bool released_ = false;
};

}  // namespace foundation::testing
