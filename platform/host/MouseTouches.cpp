/*
 * Tracks one mouse button as one touch. id_ grows on each accepted press, so each touch gets its
 * own id, and last_ keeps the latest point so cancel can report where the touch was.
 */
#include "platform/host/MouseTouches.h"

namespace host {

using ui::TouchPhase;

std::optional<ui::TouchInput> MouseTouches::press(gfx::Point location) {
    // A press while one is down (another button) keeps the touch going.
    if (down_) return std::nullopt;
    down_ = true;
    ++id_;
    last_ = location;
    return input(TouchPhase::Began, location);
}

std::optional<ui::TouchInput> MouseTouches::move(gfx::Point location) {
    // Motion with no touch down, or to the same point, sends nothing.
    if (!down_ || location == last_) return std::nullopt;
    last_ = location;
    return input(TouchPhase::Moved, location);
}

std::optional<ui::TouchInput> MouseTouches::release(gfx::Point location) {
    if (!down_) return std::nullopt;
    down_ = false;
    last_ = location;
    return input(TouchPhase::Ended, location);
}

std::optional<ui::TouchInput> MouseTouches::cancel() {
    if (!down_) return std::nullopt;
    down_ = false;
    return input(TouchPhase::Cancelled, last_);
}

}  // namespace host
