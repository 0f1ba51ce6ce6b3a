#pragma once

#include <memory>
#include <mutex>
#include <vector>

// The process-wide instance of a manager, made on first use. Tests may drop
// it so that the next use makes a fresh one. A dropped instance stays alive
// (callbacks still in flight may reach it), it is only no longer handed out;
// made with keepDropped false, it goes at the drop.
// The instance is owned by a shared pointer (for shared_from_this).
template <class T>
class ZVSharedInstance {
  public:
    explicit ZVSharedInstance(bool keepDropped = true) : keepDropped_(keepDropped) {}

    // Makes the instance with `make` (which returns a new T*) on first use,
    // then runs `start` on it outside construction. Callers on other threads
    // wait until both are done. Neither runs under this object's lock, as
    // they call into other managers; a caller that holds a lock `start`
    // needs must still not ask for the instance before it is made.
    template <class Make, class Start>
    T& get(Make make, Start start) {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(mutex_);
            if (!current_) {
                current_ = std::make_shared<Slot>();
                if (keepDropped_) kept_.push_back(current_);
            }
            slot = current_;
        }
        std::call_once(slot->made, [&] {
            slot->instance.reset(make());
            start(*slot->instance);
        });
        return *slot->instance;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
    }

  private:
    struct Slot {
        std::once_flag made;
        std::shared_ptr<T> instance;
    };
    const bool keepDropped_;
    std::mutex mutex_;  // guards which slot is current, nothing more
    std::vector<std::shared_ptr<Slot>> kept_;
    std::shared_ptr<Slot> current_;
};
