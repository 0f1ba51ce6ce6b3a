/*
 * Recognizes a quick straight swipe. touchesBegan records the start point and time. touchesMoved
 * fails the gesture when it runs too long, strays too far sideways or heads in a disallowed
 * direction, and recognizes it once it passes the minimum distance. touchesEnded fails a stroke
 * that never got that far.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

// Each new touch restarts the start point and clock; more fingers than required fails at once.
void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    if (touches().size() > static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureState::Failed);
        return;
    }
    start_ = locationInView(nullptr);
    startTime_ = event.timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    if (touches().size() != static_cast<std::size_t>(touchesRequired_)) return;
    if (event.timestamp() - startTime_ > kMaximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    const gfx::Point p = locationInView(nullptr);
    const double dx = p.x - start_.x, dy = p.y - start_.y;
    const double along = std::max(std::abs(dx), std::abs(dy));
    const double across = std::min(std::abs(dx), std::abs(dy));
    // Example: dx 60 and dy -20 give along 60 and across 20, within the limit of 30, so the
    // direction is Right.
    if (along < kMinimumDistance) return;
    // Mostly straight: no more than half as much sideways.
    if (across > along / 2) {
        setState(GestureState::Failed);
        return;
    }
    unsigned dir;
    if (std::abs(dx) >= std::abs(dy))
        dir = dx > 0 ? Right : Left;
    else
        dir = dy > 0 ? Down : Up;
    // direction_ is a bitmask, so Right|Left accepts a swipe either way.
    setState((direction_ & dir) ? GestureState::Recognized : GestureState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

}  // namespace ui
