/*
 * Keeps an ordered list of segments, each with a title or an image, an optional fixed width and an
 * enabled flag, plus a selected and a pressed index. widths divides the bounds, so
 * rectForSegmentAtIndex, segmentAtPoint and drawRect all agree on where each segment is. Touch
 * tracking moves pressed_ until the lift chooses the selection. Insertions and removals shift
 * selected_ so that it keeps naming the same segment.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

constexpr double kSegmentPadding = 12;

}  // namespace

SegmentedControl::SegmentedControl() : Control(Rect{0, 0, 0, kHeight}) {}

SegmentedControl::SegmentedControl(const std::vector<std::string>& items)
    : Control(Rect{0, 0, 0, kHeight}) {
    for (const auto& item : items) segments_.push_back({item, nullptr, 0, true});
    const Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
}

void SegmentedControl::insert(Segment segment, long index) {
    // An out-of-range index appends: with 3 segments, index -1 or 7 becomes 3.
    const long at = index < 0 || index > numberOfSegments() ? numberOfSegments() : index;
    segments_.insert(segments_.begin() + at, std::move(segment));
    // Keeps the same segment selected: a selection of 2 with an insert at 1 becomes 3. kNoSegment
    // (-1) is never at or past at, so no selection stays none.
    if (selected_ >= at) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, long index, bool) {
    insert({std::move(title), nullptr, 0, true}, index);
}

void SegmentedControl::insertSegmentWithImage(gfx::ImagePtr image, long index, bool) {
    insert({{}, std::move(image), 0, true}, index);
}

void SegmentedControl::removeSegmentAtIndex(long index, bool) {
    if (!valid(index)) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment selects none; a later selection shifts down by one.
    if (selected_ == index)
        selected_ = kNoSegment;
    else if (selected_ > index)
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::string title, long segment) {
    if (!valid(segment)) return;
    segments_[static_cast<std::size_t>(segment)].title = std::move(title);
    // A segment shows either a title or an image, so setting one clears the other.
    segments_[static_cast<std::size_t>(segment)].image.reset();
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(long segment) const {
    return valid(segment) ? segments_[static_cast<std::size_t>(segment)].title : std::string();
}

void SegmentedControl::setImage(gfx::ImagePtr image, long segment) {
    if (!valid(segment)) return;
    segments_[static_cast<std::size_t>(segment)].image = std::move(image);
    segments_[static_cast<std::size_t>(segment)].title.clear();
    setNeedsDisplay();
}

gfx::ImagePtr SegmentedControl::imageForSegmentAtIndex(long segment) const {
    return valid(segment) ? segments_[static_cast<std::size_t>(segment)].image : nullptr;
}

void SegmentedControl::setWidth(double width, long segment) {
    if (!valid(segment)) return;
    // Negative widths become 0, which makes the segment share the flexible room.
    segments_[static_cast<std::size_t>(segment)].width = std::max(0.0, width);
    setNeedsDisplay();
}

double SegmentedControl::widthForSegmentAtIndex(long segment) const {
    return valid(segment) ? segments_[static_cast<std::size_t>(segment)].width : 0;
}

void SegmentedControl::setEnabled(bool enabled, long segment) {
    if (!valid(segment)) return;
    segments_[static_cast<std::size_t>(segment)].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(long segment) const {
    return valid(segment) && segments_[static_cast<std::size_t>(segment)].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    // Out of range, including kNoSegment, selects none; nothing is sent from here.
    selected_ = valid(index) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(gfx::TextAttributes attributes, unsigned state) {
    titleAttributes_[state] = std::move(attributes);
    setNeedsDisplay();
}

gfx::TextAttributes SegmentedControl::titleTextAttributesForState(unsigned state) const {
    gfx::TextAttributes a;
    a.font = gfx::Font::systemFont(13);
    // Defaults come first: the 13-point system font, white on the selected fill, tint otherwise,
    // and light grey when disabled. The normal-state attributes merge over them, then those set
    // for this exact state.
    a.foregroundColor = state & ControlState::Selected ? gfx::Color::whiteColor() : tintColor();
    if (state & ControlState::Disabled) a.foregroundColor = gfx::Color::white(0.7);
    if (auto it = titleAttributes_.find(ControlState::Normal); it != titleAttributes_.end())
        a.merge(it->second);
    if (auto it = titleAttributes_.find(state); it != titleAttributes_.end()) a.merge(it->second);
    return a;
}

// ---- Geometry

Size SegmentedControl::contentSize(const Segment& s) const {
    if (s.image) return s.image->size();
    const auto a = titleTextAttributesForState(ControlState::Normal);
    // Measured with the normal-state font whatever state the segment is in.
    return gfx::TextLayout::measure(s.title, *a.font);
}

std::vector<double> SegmentedControl::widths(double total) const {
    std::vector<double> out;
    double fixed = 0;
    int flexible = 0;
    for (const auto& s : segments_) {
        fixed += s.width;
        if (s.width <= 0) ++flexible;
    }
    // Segments of width 0 split what the fixed widths leave. A total of 200 with widths 0, 50, 0
    // gives fixed 50, two flexible and a share of 75, so 75, 50, 75. If fixed widths exceed the
    // total, flexible segments get 0.
    const double share = flexible ? std::max(0.0, total - fixed) / flexible : 0;
    for (const auto& s : segments_) out.push_back(s.width > 0 ? s.width : share);
    return out;
}

Rect SegmentedControl::rectForSegmentAtIndex(long segment) const {
    if (!valid(segment)) return {};
    const Rect b = bounds();
    const auto w = widths(b.width());
    double x = b.x();
    // x is the sum of the earlier widths, and widths is recomputed on each call.
    for (long i = 0; i < segment; ++i) x += w[static_cast<std::size_t>(i)];
    return {x, b.y(), w[static_cast<std::size_t>(segment)], b.height()};
}

long SegmentedControl::segmentAtPoint(gfx::Point p) const {
    // First segment whose rect holds p; a point outside the bounds or past the last segment gives
    // kNoSegment.
    for (long i = 0; i < numberOfSegments(); ++i)
        if (rectForSegmentAtIndex(i).contains(p)) return i;
    return kNoSegment;
}

Size SegmentedControl::sizeThatFits(Size) const {
    // Equal segments as wide as the widest content, unless fixed.
    double widest = 0;
    for (const auto& s : segments_)
        if (s.width <= 0)
            widest = std::max(widest, std::ceil(contentSize(s).width) + 2 * kSegmentPadding);
    double total = 0;
    // Flexible segments all take the widest need, so they come out equal when laid out at this
    // total.
    for (const auto& s : segments_) total += s.width > 0 ? s.width : widest;
    return {total, kHeight};
}

// ---- Touches

bool SegmentedControl::beginTrackingWithTouch(const Touch& touch, const Event*) {
    pressed_ = segmentAtPoint(touch.locationInView(this));
    setNeedsDisplay();
    // Accepts every touch; one off all segments leaves pressed_ at kNoSegment.
    return true;
}

bool SegmentedControl::continueTrackingWithTouch(const Touch& touch, const Event*) {
    const long over = segmentAtPoint(touch.locationInView(this));
    // Redraws only when the finger crosses into another segment or off all of them.
    if (over != pressed_) {
        pressed_ = over;
        setNeedsDisplay();
    }
    return true;
}

void SegmentedControl::endTrackingWithTouch(const Touch* touch, const Event*) {
    // An end without a touch, or a lift outside every segment, gives kNoSegment, which the enabled
    // check rejects.
    const long segment = touch ? segmentAtPoint(touch->locationInView(this)) : kNoSegment;
    pressed_ = kNoSegment;
    setNeedsDisplay();
    if (!isEnabledForSegmentAtIndex(segment)) return;
    // Tapping the selected segment again sends nothing unless the control is momentary.
    if (segment == selected_ && !momentary_) return;
    selected_ = segment;
    sendActionsForControlEvents(ControlEvents::ValueChanged);
    // Handlers see the tapped index during the send; a momentary control then selects none again.
    if (momentary_) selected_ = kNoSegment;
}

// ---- Drawing

void SegmentedControl::drawRect(gfx::Context& context, const Rect&) {
    // Inset by half a point so that the 1-wide outline stroke, centered on the path, stays within
    // the bounds.
    const Rect b = bounds().insetBy(0.5, 0.5);
    const gfx::Color tint = isEnabled() ? tintColor() : gfx::Color::white(0.7);
    const gfx::Path outline = gfx::Path::roundedRect(b, 4);
    context.save();
    context.addPath(outline);
    // The clip rounds the outer corners of the end segments' fills.
    context.clip();
    for (long i = 0; i < numberOfSegments(); ++i) {
        const Rect r = rectForSegmentAtIndex(i);
        const auto& s = segments_[static_cast<std::size_t>(i)];
        unsigned state = ControlState::Normal;
        if (i == selected_) state |= ControlState::Selected;
        if (i == pressed_) state |= ControlState::Highlighted;
        if (!s.enabled || !isEnabled()) state |= ControlState::Disabled;
        if (i == selected_) {
            context.setFillColor(tint);
            context.fillRect(r);
        } else if (i == pressed_) {
            context.setFillColor(tint.withAlpha(0.15));
            context.fillRect(r);
        }
        if (i > 0) {
            context.setFillColor(tint);
            // A 1-wide divider centered on the boundary with the previous segment.
            context.fillRect({r.x() - 0.5, r.y(), 1, r.height()});
        }
        if (s.image) {
            const Size is = s.image->size();
            context.drawImage(
                *s.image, {r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height});
            continue;
        }
        gfx::TextLayout::Options o;
        // Leaves 2 points on each side, and at least 1 so a zero-width segment still gets a
        // positive layout width.
        o.width = std::max(1.0, r.width() - 4);
        o.numberOfLines = 1;
        o.lineBreakMode = gfx::LineBreakMode::TruncateTail;
        o.alignment = gfx::TextAlignment::Center;
        gfx::TextLayout title(gfx::AttributedString(s.title, titleTextAttributesForState(state)),
                              o);
        title.draw(context, {r.x() + 2, r.midY() - title.size().height / 2});
    }
    // The outline is stroked after the restore, so the clip does not cut it.
    context.restore();
    context.setStrokeColor(tint);
    context.setLineWidth(1);
    context.stroke(outline);
}

}  // namespace ui
