#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"

// Follows the keyboard's will-show and will-hide notifications for as long as it lives, for a
// panel that keeps its content above the keyboard. Main thread.
class ZVKeyboardFollower {
  public:
    // The keyboard's new height (0 when it goes) and the animation it moves with, as view
    // animation options (its curve).
    using Change = std::function<void(double height, double duration, unsigned options)>;

    explicit ZVKeyboardFollower(Change change);
    ~ZVKeyboardFollower();
    ZVKeyboardFollower(const ZVKeyboardFollower&) = delete;
    ZVKeyboardFollower& operator=(const ZVKeyboardFollower&) = delete;

  private:
    foundation::NotificationCenter::Token showToken_;
    foundation::NotificationCenter::Token hideToken_;
};
