/*
 * Draws and toggles a fixed-size on/off switch. Touch tracking records the start x, and release
 * decides the new state: a tap flips it, and a horizontal move of 10 points or more picks that
 * side. A change made by touch also sends ValueChanged. drawRect paints a filled track when on or
 * an outlined one when off, then the thumb at the left or right end.
 */
#include "platform/ui/Switch.h"

#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"

namespace ui {

namespace {

// A finger moved this far sideways chooses a side instead of flipping.
constexpr double kDragToSide = 10;

}  // namespace

Switch::Switch() : Control(gfx::Rect{0, 0, kWidth, kHeight}) {}

Switch::Switch(const gfx::Rect& frame)
    : Control(gfx::Rect{frame.x(), frame.y(), kWidth, kHeight}) {}

void Switch::setOn(bool on, bool) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

gfx::Color Switch::onTintColor() const {
    // Falls back to a built-in green while no tint is set; passing nullopt to setOnTintColor
    // restores that default.
    return onTint_.value_or(gfx::Color::rgba(0.298, 0.851, 0.392));
}

void Switch::setOnTintColor(std::optional<gfx::Color> c) {
    onTint_ = c;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(std::optional<gfx::Color> c) {
    thumbTint_ = c;
    setNeedsDisplay();
}

bool Switch::beginTrackingWithTouch(const Touch& touch, const Event*) {
    startX_ = touch.locationInView(this).x;
    return true;
}

void Switch::endTrackingWithTouch(const Touch* touch, const Event*) {
    // A release outside the switch changes nothing.
    if (!touch || !isTouchInside()) return;
    const double dx = touch->locationInView(this).x - startX_;
    // Example: on, dx -12 turns it off; on, dx 4 counts as a tap and flips it off; dx +15 while on
    // leaves it on and sends nothing.
    const bool on = std::abs(dx) >= kDragToSide ? dx > 0 : !on_;
    if (on == on_) return;
    setOn(on, true);
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

bool Switch::preventsGestureRecognizer(const GestureRecognizer& recognizer) const {
    // A recognizer that would steal the drag is held off for as long as the switch is tracking.
    return isTracking() || Control::preventsGestureRecognizer(recognizer);
}

void Switch::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b{0, 0, kWidth, kHeight};
    const double r = kHeight / 2;
    // The track's radius is half the height, 15.5, less the 0.75 inset, which keeps the 1.5-wide
    // stroke inside the bounds.
    const gfx::Path track = gfx::Path::roundedRect(b.insetBy(0.75, 0.75), r - 0.75);
    if (on_) {
        context.setFillColor(isEnabled() ? onTintColor() : onTintColor().withAlpha(0.5));
        context.fill(track);
    } else {
        context.setStrokeColor(gfx::Color::white(0.9));
        context.setLineWidth(1.5);
        context.stroke(track);
    }
    // The thumb is 27 points across, with a 2-point margin: x is 2 when off and 51-2-27 = 22 when
    // on.
    const double side = kHeight - 4;
    const double x = on_ ? kWidth - 2 - side : 2;
    context.setFillColor(thumbTintColor());
    context.fillEllipse({x, 2, side, side});
    context.setStrokeColor(gfx::Color::white(0.8));
    context.setLineWidth(0.5);
    context.strokeEllipse({x, 2, side, side});
}

}  // namespace ui
