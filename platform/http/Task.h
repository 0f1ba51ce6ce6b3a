#pragma once

#include <atomic>
#include <functional>

namespace http {

// Handle of one transfer. Cancelling ends it with the code -999 (the failure
// callback runs with it) unless it has already ended.
class Task {
  public:
    explicit Task(std::function<void()> wake) : wake_(std::move(wake)) {}
    void cancel() {
        if (!cancelled_.exchange(true) && wake_) wake_();
    }
    bool isCancelled() const { return cancelled_.load(); }

  private:
    std::atomic<bool> cancelled_{false};
    std::function<void()> wake_;
};

}  // namespace http
