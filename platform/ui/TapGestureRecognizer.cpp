/*
 * Counts taps across touch sequences. touchesBegan tracks the most fingers down and where they
 * are, and touchesMoved fails on drift. touchesEnded counts a tap when the last finger lifts, then
 * either recognizes or starts a timer for the next tap. maxTouches_ back at zero marks the start
 * of a new tap, and reset clears the count and any pending timer.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

// The pending timer holds the recognizer weakly (see LongPressGestureRecognizer).
TapGestureRecognizer::~TapGestureRecognizer() = default;

bool TapGestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer& other) const {
    if (auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other))
        return tap->tapsRequired_ <= tapsRequired_;
    return true;
}

void TapGestureRecognizer::cancelTimer() {
    if (timer_) foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    // A new finger cancels the wait for another tap.
    cancelTimer();
    const gfx::Point here = locationInView(nullptr);
    // Movement counts from where the fingers are once all are down.
    tapStart_ = here;
    // Only the first finger of each tap checks distance: a later tap farther than
    // kMultiTapDistance from where the first tap began fails the gesture.
    if (maxTouches_ == 0) {
        if (taps_ == 0) start_ = here;
        if (taps_ > 0 && std::hypot(here.x - start_.x, here.y - start_.y) > kMultiTapDistance) {
            setState(GestureState::Failed);
            return;
        }
    }
    maxTouches_ = std::max(maxTouches_, touches().size());
    if (maxTouches_ > static_cast<std::size_t>(touchesRequired_)) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    const gfx::Point now = locationInView(nullptr);
    if (std::hypot(now.x - tapStart_.x, now.y - tapStart_.y) > kAllowableMovement)
        setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    // The tap counts when the last finger lifts.
    if (touches().size() > ended.size()) return;
    // The peak finger count must equal the requirement exactly; with two required and only one
    // ever down, the gesture fails here.
    if (maxTouches_ != static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureState::Failed);
        return;
    }
    ++taps_;
    // Zeroing marks that the next touchesBegan starts a new tap.
    maxTouches_ = 0;
    if (taps_ >= tapsRequired_) {
        setState(GestureState::Recognized);
        return;
    }
    // Waits for the next tap for a moment, then gives up.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = foundation::RunLoop::main().scheduleAfter(kMaximumTapInterval, [weak, this] {
        // The lock covers a recognizer destroyed before the timer fires; `this` is used only after
        // it succeeds.
        auto self = weak.lock();
        if (!self) return;
        timer_ = 0;
        if (state() == GestureState::Possible) setState(GestureState::Failed);
    });
}

void TapGestureRecognizer::reset() {
    cancelTimer();
    taps_ = 0;
    maxTouches_ = 0;
}

}  // namespace ui
