#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"

namespace ui {

// Follows the keyboard's will-show and will-hide notices for its lifetime.
// The handler runs inside an animation with the keyboard's own duration and
// curve and gets the keyboard's height (its end frame's; 0 when it hides).
class KeyboardWatcher {
  public:
    using Handler = std::function<void(double height)>;

    explicit KeyboardWatcher(Handler handler);
    ~KeyboardWatcher();
    KeyboardWatcher(const KeyboardWatcher&) = delete;
    KeyboardWatcher& operator=(const KeyboardWatcher&) = delete;

  private:
    void changed(const foundation::Notification& note, bool showing);

    Handler handler_;
    foundation::NotificationCenter::Token showToken_;
    foundation::NotificationCenter::Token hideToken_;
};

}  // namespace ui
