/*
 * Recognizes a held press. Once exactly the required number of touches is down, touchesBegan
 * starts a run-loop timer, and when it fires the state moves from Possible to Began if touches
 * remain. Before that, moving farther than the allowable distance from the start point, lifting,
 * or adding an extra touch fails the gesture and cancels the timer. After that, moves report
 * Changed and lifting the last touches reports Ended. reset only cancels the timer.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace ui {

// The pending timer holds the recognizer weakly; it is not cancelled here
// because the recognizer may die while the run loop drops its tasks.
LongPressGestureRecognizer::~LongPressGestureRecognizer() = default;

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (state() != GestureState::Possible) return;
    if (touches().size() > static_cast<std::size_t>(touchesRequired_)) {
        cancelTimer();
        setState(GestureState::Failed);
        return;
    }
    if (touches().size() < static_cast<std::size_t>(touchesRequired_)) return;
    start_ = locationInView(nullptr);
    cancelTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The timer holds the recognizer weakly and checks it before touching any member, so a
    // recognizer destroyed first is left alone.
    timer_ = foundation::RunLoop::main().scheduleAfter(minimumDuration_, [weak, this] {
        auto self = weak.lock();
        if (!self) return;
        timer_ = 0;
        if (state() == GestureState::Possible && !touches().empty()) setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == GestureState::Possible) {
        const gfx::Point p = locationInView(nullptr);
        if (timer_ && std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            cancelTimer();
            setState(GestureState::Failed);
        }
        return;
    }
    setState(GestureState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    if (state() == GestureState::Possible) {
        cancelTimer();
        setState(GestureState::Failed);
        return;
    }
    if (touches().size() <= ended.size()) setState(GestureState::Ended);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
}

}  // namespace ui
