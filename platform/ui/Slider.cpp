/*
 * Keeps a value inside min_..max_ and maps it linearly to a thumb position on a track centered
 * vertically in the bounds. A touch is taken only near the thumb. moveThumbTo turns the finger's x
 * back into a value through setValue, and continuous_ decides whether moves or the lift send
 * value-changed. Per-state images fall back to the normal state's, and drawing uses tint colors
 * where no image is set.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

// Extra room around the thumb that still grabs it.
constexpr double kGrabMargin = 10;

}  // namespace

// Zero wide and 31 high, the height sizeThatFits gives for the standard thumb.
Slider::Slider() : Control(Rect{0, 0, 0, 31}) {}

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value, bool) {
    // NaN is ignored, and the std::max keeps clamp's bounds ordered. An unchanged value skips the
    // redraw.
    if (std::isnan(value)) return;
    value = std::clamp(value, min_, std::max(min_, max_));
    if (value == value_) return;
    value_ = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    // Raising the minimum past the maximum drags the maximum along; value_ is then pulled back
    // into the range.
    if (max_ < min_) max_ = min_;
    value_ = std::clamp(value_, min_, max_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    value_ = std::clamp(value_, min_, max_);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(std::optional<gfx::Color> c) {
    minTint_ = c;
    setNeedsDisplay();
}

gfx::Color Slider::maximumTrackTintColor() const {
    return maxTint_.value_or(gfx::Color::rgba(0.72, 0.72, 0.72));
}

void Slider::setMaximumTrackTintColor(std::optional<gfx::Color> c) {
    maxTint_ = c;
    setNeedsDisplay();
}

void Slider::setThumbTintColor(std::optional<gfx::Color> c) {
    thumbTint_ = c;
    setNeedsDisplay();
}

gfx::ImagePtr Slider::pick(const Images& images, unsigned state) {
    // A state's entry counts only when it is non-null; otherwise the normal state's image is
    // returned, which may itself be null.
    if (auto it = images.find(state); it != images.end() && it->second) return it->second;
    if (auto it = images.find(ControlState::Normal); it != images.end()) return it->second;
    return nullptr;
}

void Slider::setThumbImage(gfx::ImagePtr image, unsigned state) {
    thumbImages_[state] = std::move(image);
    setNeedsDisplay();
}

gfx::ImagePtr Slider::thumbImageForState(unsigned state) const {
    return pick(thumbImages_, state);
}

void Slider::setMinimumTrackImage(gfx::ImagePtr image, unsigned state) {
    minTrackImages_[state] = std::move(image);
    setNeedsDisplay();
}

gfx::ImagePtr Slider::minimumTrackImageForState(unsigned state) const {
    return pick(minTrackImages_, state);
}

void Slider::setMaximumTrackImage(gfx::ImagePtr image, unsigned state) {
    maxTrackImages_[state] = std::move(image);
    setNeedsDisplay();
}

gfx::ImagePtr Slider::maximumTrackImageForState(unsigned state) const {
    return pick(maxTrackImages_, state);
}

// ---- Geometry

Size Slider::thumbSize() const {
    if (auto image = currentThumbImage()) return image->size();
    return {kThumbSide, kThumbSide};
}

Rect Slider::trackRectForBounds(const Rect& bounds) const {
    double h = kTrackHeight;
    // At least kTrackHeight, and taller if the current state's minimum-track image is taller; it
    // spans the full width.
    if (auto image = minimumTrackImageForState(state())) h = std::max(h, image->size().height);
    return {bounds.x(), bounds.midY() - h / 2, bounds.width(), h};
}

Rect Slider::thumbRectForBounds(const Rect& bounds, const Rect& track, double value) const {
    const Size t = thumbSize();
    const double range = max_ - min_;
    // A zero range puts the thumb at the track start. The thumb's left edge travels the track
    // width minus the thumb width, so the thumb stays on the track: value 0.5 on a 228-wide track
    // at 0 with a 28-wide thumb gives x 100.
    const double fraction = range > 0 ? (value - min_) / range : 0;
    return {track.x() + (track.width() - t.width) * fraction, bounds.midY() - t.height / 2, t.width,
            t.height};
}

Size Slider::sizeThatFits(Size size) const {
    // Width comes from the request when positive, else from the current bounds; height is 31, or
    // the thumb's height if taller.
    return {size.width > 0 ? size.width : bounds().width(), std::max(31.0, thumbSize().height)};
}

// ---- Tracking

bool Slider::beginTrackingWithTouch(const Touch& touch, const Event*) {
    const gfx::Point p = touch.locationInView(this);
    const Rect b = bounds();
    const Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), value_);
    // Declines the touch unless it starts within 10 points of the thumb.
    if (!thumb.insetBy(-kGrabMargin, -kGrabMargin).contains(p)) return false;
    // The finger's offset from the thumb center, so the thumb does not jump under the finger when
    // dragging starts.
    grabOffset_ = p.x - thumb.midX();
    valueAtStart_ = value_;
    return true;
}

void Slider::moveThumbTo(double x) {
    const Rect b = bounds();
    const Rect track = trackRectForBounds(b);
    const double travel = track.width() - thumbSize().width;
    // A track no wider than the thumb leaves no travel, so dragging changes nothing.
    if (travel <= 0) return;
    // Inverts thumbRectForBounds: a track at 0 that is 228 wide, a 28-wide thumb and a finger at
    // 114 with offset 0 give (114-14)/200 = 0.5.
    const double fraction = (x - grabOffset_ - track.x() - thumbSize().width / 2) / travel;
    setValue(min_ + std::clamp(fraction, 0.0, 1.0) * (max_ - min_));
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event*) {
    const double before = value_;
    moveThumbTo(touch.locationInView(this).x);
    if (continuous_ && value_ != before) sendActionsForControlEvents(ControlEvents::ValueChanged);
    return true;
}

void Slider::endTrackingWithTouch(const Touch* touch, const Event*) {
    const double before = value_;
    if (touch) moveThumbTo(touch->locationInView(this).x);
    // When continuous, every earlier move was already reported, so only the last move is compared.
    // Otherwise the whole drag is compared with the value at the start and sends a single event.
    if (value_ != (continuous_ ? before : valueAtStart_))
        sendActionsForControlEvents(ControlEvents::ValueChanged);
}

bool Slider::preventsGestureRecognizer(const GestureRecognizer& recognizer) const {
    // While dragging, other gesture recognizers are blocked so they cannot take the touch.
    return isTracking() || Control::preventsGestureRecognizer(recognizer);
}

// ---- Drawing

void Slider::drawRect(gfx::Context& context, const gfx::Rect&) {
    const Rect b = bounds();
    const Rect track = trackRectForBounds(b);
    const Rect thumb = thumbRectForBounds(b, track, value_);
    // The minimum part runs from the track start to the thumb center, and the maximum part from
    // there to the track end.
    const Rect minPart{track.x(), track.y(), thumb.midX() - track.x(), track.height()};
    const Rect maxPart{thumb.midX(), track.y(), track.maxX() - thumb.midX(), track.height()};
    const unsigned s = state();
    if (auto image = minimumTrackImageForState(s)) {
        context.drawImage(*image, minPart);
    } else {
        context.setFillColor(minimumTrackTintColor());
        context.fill(gfx::Path::roundedRect(minPart, track.height() / 2));
    }
    if (auto image = maximumTrackImageForState(s)) {
        context.drawImage(*image, maxPart);
    } else {
        context.setFillColor(maximumTrackTintColor());
        context.fill(gfx::Path::roundedRect(maxPart, track.height() / 2));
    }
    if (auto image = currentThumbImage()) {
        context.drawImage(*image, thumb);
        return;
    }
    context.setFillColor(thumbTintColor());
    // Inset by half a point so that the 0.5-wide stroke stays inside the thumb rect.
    context.fillEllipse(thumb.insetBy(0.5, 0.5));
    context.setStrokeColor(gfx::Color::white(0.75));
    context.setLineWidth(0.5);
    context.strokeEllipse(thumb.insetBy(0.5, 0.5));
}

}  // namespace ui
