#pragma once

#include <memory>
#include <mutex>
#include <vector>

// The process-wide instance of a manager, made on first use. Tests may drop
// it so that the next use makes a fresh one; a dropped instance stays alive
// (callbacks still in flight may reach it), it is only no longer handed out.
template <class T>
class ZVSharedInstance {
  public:
    // Makes the instance with `make` (which returns a new T*) on first use,
    // then runs `start` on it outside construction.
    template <class Make, class Start>
    T& get(Make make, Start start) {
        std::lock_guard lock(mutex_);
        if (!current_) {
            instances_.emplace_back(make());
            current_ = instances_.back().get();
            start(*current_);
        }
        return *current_;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<T>> instances_;
    T* current_ = nullptr;
};
