/*
 * Tracks a drag in window coordinates: start_ is where it began, and last_ and lastTime_ hold the
 * previous sample from which each move computes velocity_. Translation and velocity are turned
 * into a given view's directions only when asked, and setTranslation moves start_ so that later
 * readings continue from the value set. The state goes from Possible to Began once enough fingers
 * are down and one has moved kHysteresis from the start. It then becomes Changed on each move, and
 * Ended or Failed when the fingers lift. canBeginAt lets a subclass refuse a start, which the edge
 * pan uses to accept only touches near chosen window edges.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

gfx::Point PanGestureRecognizer::windowToView(gfx::Point delta, const View* view) const {
    if (!view) return delta;
    // Directions only: the difference of two converted points.
    gfx::Point a = view->convertPointFromView({0, 0}, nullptr);
    gfx::Point b = view->convertPointFromView(delta, nullptr);
    // Subtracting the converted origin removes the view's offset; for a view at window x 100, a
    // delta of (30, 0) converts to (-70, 0) minus (-100, 0), giving (30, 0).
    return {b.x - a.x, b.y - a.y};
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    const gfx::Point now = locationInView(nullptr);
    // Measured from start_, so it keeps growing as the finger moves on.
    return windowToView({now.x - start_.x, now.y - start_.y}, view);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    // Expressed in window directions, so that translationInView(view) reads it back.
    gfx::Point inWindow = translation;
    if (view) {
        gfx::Point a = view->convertPointToView({0, 0}, nullptr);
        gfx::Point b = view->convertPointToView(translation, nullptr);
        inWindow = {b.x - a.x, b.y - a.y};
    }
    const gfx::Point now = locationInView(nullptr);
    // With the finger at window x 200 and a translation of (0, 0) set, start_ becomes x 200, so
    // the next reading starts again from 0.
    start_ = {now.x - inWindow.x, now.y - inWindow.y};
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
    return windowToView(velocity_, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    // Too many fingers: a pan that has not begun fails, and a running one ends.
    if (touches().size() > maxTouches_) {
        if (state() == GestureState::Possible)
            setState(GestureState::Failed);
        else
            setState(GestureState::Ended);
        return;
    }
    // Only the first finger sets the start point; later fingers just refresh the last sample.
    if (!tracking_) {
        start_ = locationInView(nullptr);
        if (!canBeginAt(start_)) {
            setState(GestureState::Failed);
            return;
        }
        tracking_ = true;
    }
    last_ = locationInView(nullptr);
    lastTime_ = event.timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    const gfx::Point now = locationInView(nullptr);
    const double dt = event.timestamp() - lastTime_;
    // Events with the same timestamp leave the velocity as it was and avoid a division by zero.
    if (dt > 0) {
        velocity_ = {(now.x - last_.x) / dt, (now.y - last_.y) / dt};
        last_ = now;
        lastTime_ = event.timestamp();
    }
    if (state() == GestureState::Possible) {
        if (touches().size() < minTouches_) return;
        // The pan stays Possible until the straight-line distance from start_ reaches kHysteresis.
        if (std::hypot(now.x - start_.x, now.y - start_.y) < kHysteresis) return;
        setState(GestureState::Began);
        return;
    }
    setState(GestureState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ended, const Event& event) {
    if (touches().size() > ended.size()) return;  // fingers still down
    // A finger that rested before lifting has no speed left.
    if (event.timestamp() - lastTime_ > 0.1) velocity_ = {};
    // A pan that never began fails when the fingers lift.
    if (state() == GestureState::Possible)
        setState(GestureState::Failed);
    else
        setState(GestureState::Ended);
}

void PanGestureRecognizer::reset() {
    // start_ and last_ are kept; the next first touch overwrites them.
    tracking_ = false;
    velocity_ = {};
}

bool ScreenEdgePanGestureRecognizer::canBeginAt(gfx::Point p) const {
    auto v = view();
    auto w = v ? v->window() : nullptr;
    // With no view or window, the area is an empty rect at the origin.
    const gfx::Rect area = w ? w->bounds() : gfx::Rect{};
    // A point qualifies within kEdgeBand of any chosen edge; with only Left set and the window at
    // x 0, a touch at x = kEdgeBand counts and one further right does not.
    return ((edges_ & RectEdgeMask::Left) && p.x - area.minX() <= kEdgeBand) ||
           ((edges_ & RectEdgeMask::Right) && area.maxX() - p.x <= kEdgeBand) ||
           ((edges_ & RectEdgeMask::Top) && p.y - area.minY() <= kEdgeBand) ||
           ((edges_ & RectEdgeMask::Bottom) && area.maxY() - p.y <= kEdgeBand);
}

}  // namespace ui
