#pragma once

namespace foundation::testing {

// Blocks until no task is queued or running on any queue but the main one, or
// until timeoutSeconds of real time pass; true when none is left. Tests call
// it before dropping the main run loop's work, so that no worker still posts
// into the run loop, or reads what the test tears down, once a test has ended.
// Must not be called from a queue's own task.
bool waitForOutstandingWork(double timeoutSeconds);

}  // namespace foundation::testing
