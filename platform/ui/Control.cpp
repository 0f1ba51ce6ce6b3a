/*
 * Keeps a control's enabled, selected and highlighted flags, turns touches into control events and
 * runs the actions registered for them. Each touch handler updates tracking_, touchInside_ and the
 * highlight, calls the subclass tracking hooks, then passes event bits to
 * sendActionsForControlEvents, which runs targets whose mask overlaps them. The state setters
 * return early when nothing changes and otherwise ask for both redisplay and relayout.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // A disabled control cannot stay highlighted; the flag is cleared directly, and the redraw
    // requests below cover it.
    if (!enabled) highlighted_ = false;
    setNeedsDisplay();
    setNeedsLayout();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setNeedsDisplay();
    setNeedsLayout();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
    setNeedsLayout();
}

unsigned Control::state() const {
    // Normal is zero, so a disabled, selected control gives Disabled|Selected = 2|4 = 6.
    unsigned s = ControlState::Normal;
    if (highlighted_) s |= ControlState::Highlighted;
    if (!enabled_) s |= ControlState::Disabled;
    if (selected_) s |= ControlState::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

// ---- Target-action

void Control::addTarget(Action action, unsigned events, const void* target) {
    // An empty action, or no events to match, could never run, so nothing is stored.
    if (!action || events == 0) return;
    targets_.push_back({target, events, std::move(action), nextId_++});
}

void Control::removeTarget(const void* target, unsigned events) {
    // A null target strips the events from every entry; entries left with no events are dropped
    // below.
    for (auto& t : targets_)
        if (!target || t.target == target) t.events &= ~events;
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (auto& t : targets_) all |= t.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Actions may remove the control or change the targets: keep both steady.
    auto keep = weak_from_this().lock();
    // Ids are gathered first and each is looked up again before it runs, because an action may add
    // or remove targets; targets added during the loop do not run this time.
    std::vector<std::uint64_t> due;
    for (auto& t : targets_)
        if (t.events & events) due.push_back(t.id);
    for (auto id : due) {
        auto it = std::find_if(targets_.begin(), targets_.end(),
                               [id](const Target& t) { return t.id == id; });
        if (it == targets_.end()) continue;  // removed by an earlier action
        // The action is copied out so it stays alive even if it removes its own entry while
        // running.
        Action action = it->action;
        action(*this);
    }
}

// ---- Tracking

bool Control::isWithinTrackingArea(gfx::Point p) const {
    // Negative insets grow the bounds by kTouchExpansion on every side.
    return bounds().insetBy(-kTouchExpansion, -kTouchExpansion).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
    if (touches.empty() || tracking_ || !enabled_) return;
    const Touch& touch = *touches.front();
    auto keep = weak_from_this().lock();
    // tracking_ takes the hook's answer, but the highlight and TouchDown are sent either way.
    tracking_ = beginTrackingWithTouch(touch, event);
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEvents::TouchDown;
    if (touch.tapCount() > 1) events |= ControlEvents::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
    if (touches.empty() || !enabled_) return;
    const Touch& touch = *touches.front();
    const bool wasInside = touchInside_;
    touchInside_ = isWithinTrackingArea(touch.locationInView(this));
    setHighlighted(touchInside_);
    // Once a hook returns false, continueTrackingWithTouch is not called again for this touch.
    if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
    unsigned events =
        touchInside_ ? ControlEvents::TouchDragInside : ControlEvents::TouchDragOutside;
    // Enter or exit is added only on the move that crosses the edge of the expanded area.
    if (touchInside_ != wasInside)
        events |= touchInside_ ? ControlEvents::TouchDragEnter : ControlEvents::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
    if (touches.empty()) return;
    const Touch& touch = *touches.front();
    auto keep = weak_from_this().lock();
    touchInside_ = isWithinTrackingArea(touch.locationInView(this));
    setHighlighted(false);
    const bool wasTracking = tracking_;
    tracking_ = false;
    // Tracking and highlight are already cleared, so a control disabled mid-touch ends without the
    // end hook or a touch-up event.
    if (!enabled_) return;
    if (wasTracking) endTrackingWithTouch(&touch, event);
    sendActionsForControlEvents(touchInside_ ? ControlEvents::TouchUpInside
                                             : ControlEvents::TouchUpOutside);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& touches, const Event* event) {
    auto keep = weak_from_this().lock();
    setHighlighted(false);
    const bool wasTracking = tracking_;
    tracking_ = false;
    touchInside_ = false;
    if (wasTracking) cancelTrackingWithEvent(event);
    sendActionsForControlEvents(ControlEvents::TouchCancel);
}

std::shared_ptr<View> Control::hitTest(gfx::Point point, const Event* event) {
    // Returning null lets the hit test pass to views behind a disabled control.
    if (!enabled_) return nullptr;
    return View::hitTest(point, event);
}

bool Control::preventsGestureRecognizer(const GestureRecognizer& recognizer) const {
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    // Recognizers needing more than one tap or touch are not prevented.
    return tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1;
}

}  // namespace ui
