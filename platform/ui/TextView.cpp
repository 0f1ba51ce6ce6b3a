/*
 * Implements a multi-line, scrollable, editable text view whose text and selection are counted in
 * UTF-16 units. Each layout is built on demand by layoutFor from the text, the insets, the line
 * fragment padding and the font or attributed text. drawRect uses that layout, plus a second
 * layout of the text before the caret to place the caret. Every edit goes through replace, which
 * asks the delegate, updates the text and caret, scrolls the caret into view, notifies the
 * delegate and the notification center, then reports any change in content height. Scrolling moves
 * the bounds origin; a touch that moves 10 points vertically scrolls, and a touch that does not
 * begins editing.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/ui/detail/TextSupport.h"

namespace ui {

using foundation::TextRange;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Movement that turns a touch into a scroll.
constexpr double kDragSlop = 10;

}  // namespace

TextView::TextView() : TextAttributes(gfx::Font::systemFont(12)) {}

TextView::TextView(const Rect& frame) : View(frame), TextAttributes(gfx::Font::systemFont(12)) {}

// ---- Text

void TextView::textAttributesChanged(TextChange change) {
    // New text puts the caret at its end.
    if (change == TextChange::Text) selection_ = {foundation::utf16Length(text_), 0};
    setNeedsDisplay();
    noteContentSize();
}

// Records the current height so the observer hears only of later changes, not at once.
void TextView::setContentSizeObserver(ContentSizeObserver observer) {
    contentSizeObserver_ = std::move(observer);
    observedContentHeight_ = contentSize().height;
}

// Called after changes to text, insets or layout; the observer runs only when the content height
// differs from the last one seen.
void TextView::noteContentSize() {
    if (!contentSizeObserver_) return;
    const Size size = contentSize();
    if (size.height == observedContentHeight_) return;
    observedContentHeight_ = size.height;
    // Holds this view alive while the observer runs, and the copy keeps the running observer alive
    // if it sets a new one.
    auto keep = weak_from_this().lock();
    auto observer = contentSizeObserver_;
    observer(size);
}

void TextView::layoutSubviews() {
    View::layoutSubviews();
    noteContentSize();
}

void TextView::setEditable(bool on) {
    editable_ = on;
    // Calls View directly, so the delegate cannot refuse this resignation.
    if (!on && isFirstResponder()) View::resignFirstResponder();
}

void TextView::setTextContainerInset(gfx::EdgeInsets inset) {
    inset_ = inset;
    setNeedsDisplay();
    noteContentSize();
}

void TextView::setLineFragmentPadding(double padding) {
    padding_ = std::max(0.0, padding);
    setNeedsDisplay();
}

// The delegate hears of every call, even one that leaves the selection as it was.
void TextView::setSelectedRange(TextRange range) {
    selection_ = detail::clampRange(text_, range);
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

// ---- Layout

gfx::AttributedString TextView::displayText(const std::string& text) const {
    // Plain text draws in one run of font and color. Attributed text is cut down to the length of
    // text, so prefix layouts for the caret and scrolling keep the same attributes. For example,
    // 10 attributed units with a 4-unit prefix removes {4, 6}.
    gfx::TextAttributes base;
    base.font = font_;
    base.foregroundColor = textColor_;
    if (!attributed_) return gfx::AttributedString(text, base);
    gfx::AttributedString shown = *attributed_;
    const std::size_t keep = foundation::utf16Length(text);
    if (keep < shown.length()) shown.replaceCharacters({keep, shown.length() - keep}, "");
    return detail::withDefaults(shown, base);
}

gfx::TextLayout TextView::layoutFor(const std::string& text, double width) const {
    gfx::TextLayout::Options o;
    // For example, width 100, side insets 8 each and padding 5 give 74; the width is never below
    // 1.
    o.width = std::max(1.0, width - inset_.left - inset_.right - 2 * padding_);
    o.alignment = alignment_ == gfx::TextAlignment::Natural ? gfx::TextAlignment::Left : alignment_;
    return gfx::TextLayout(displayText(text), o);
}

gfx::TextLayout TextView::textLayout() const {
    return layoutFor(text_, bounds().width());
}

Size TextView::sizeThatFits(Size size) const {
    // A width of zero or less means the current width; the height is rounded up and includes both
    // vertical insets.
    const double width = size.width > 0 ? size.width : bounds().width();
    const double h = std::ceil(layoutFor(text_, width).size().height);
    return {width, h + inset_.top + inset_.bottom};
}

Size TextView::contentSize() const {
    return sizeThatFits({bounds().width(), 0});
}

double TextView::maxOffsetY() const {
    return std::max(0.0, contentSize().height - bounds().height());
}

// The offset is the bounds origin; the animation flag is ignored.
void TextView::setContentOffset(Point offset, bool) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

// Only the last line of the text up to the range's end is brought into view.
void TextView::scrollRangeToVisible(TextRange range) {
    range = detail::clampRange(text_, range);
    const std::string upTo = foundation::utf16Substring(text_, 0, range.end());
    const gfx::TextLayout prefix = layoutFor(upTo, bounds().width());
    if (prefix.lines().empty()) return;
    const auto& last = prefix.lines().back();
    const double top = inset_.top + last.frame.y();
    // Rounded up as the content size is, so the last line scrolls fully in.
    const double bottom = inset_.top + std::ceil(last.frame.maxY()) + inset_.bottom;
    const Rect b = bounds();
    double y = b.y();
    // For example, view height 100 at y 0 with bottom 130 scrolls to 30. The top check comes
    // second, so a line taller than the view shows its top, with the top inset above it.
    if (bottom > y + b.height()) y = bottom - b.height();
    if (top < y) y = top - inset_.top;
    setContentOffset({b.x(), std::clamp(y, 0.0, maxOffsetY())});
}

// ---- Drawing

void TextView::drawRect(gfx::Context& context, const Rect&) {
    const gfx::TextLayout layout = textLayout();
    // The whole layout is drawn whatever rect is passed.
    const Point origin{inset_.left + padding_, inset_.top};
    if (!text_.empty()) layout.draw(context, origin);
    if (!editing_) return;
    // The caret after the text before the selection.
    const gfx::TextLayout before =
        layoutFor(foundation::utf16Substring(text_, 0, selection_.location), bounds().width());
    // With no text before the caret, it sits at the origin with the font's line height.
    double x = origin.x, y = origin.y, h = font_.lineHeight();
    if (!before.lines().empty() && selection_.location > 0) {
        const auto& line = before.lines().back();
        x += line.frame.maxX();
        y += line.frame.y();
        h = line.frame.height();
    }
    context.setFillColor(tintColor());
    context.fillRect({x, y, 2, h});
}

// ---- Editing

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!editable_ || !window()) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    return View::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    // Editing ends here, after the window lets go, not in resignFirstResponder.
    if (!editing_) return;
    auto keep = weak_from_this().lock();
    editing_ = false;
    setNeedsDisplay();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

void TextView::replace(TextRange range, const std::string& replacement) {
    // The delegate sees the clamped range.
    range = detail::clampRange(text_, range);
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement))
        return;
    if (attributed_) {
        // Typed text takes the look of the text before it.
        attributed_->replaceCharacters({range.location, range.length}, replacement);
        text_ = attributed_->string();
    } else {
        text_ = detail::replaceRange(text_, range, replacement);
    }
    // For example, replacing {2, 3} with "ab" puts the caret at 4.
    selection_ =
        detail::clampRange(text_, {range.location + foundation::utf16Length(replacement), 0});
    setNeedsDisplay();
    scrollRangeToVisible(selection_);
    if (auto d = delegate()) d->textViewDidChange(*this);
    // The notification is posted only when this view is shared-owned.
    if (keep)
        foundation::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification,
                                                             foundation::NotificationObject(keep));
    noteContentSize();
}

void TextView::insertText(const std::string& text) {
    if (!editing_) return;
    // "\r" is turned into "\n", so both give a new line.
    replace(selection_, text == "\r" ? std::string("\n") : text);
}

void TextView::deleteBackward() {
    if (!editing_) return;
    // When no range is found, for example at the start of the text, nothing happens.
    if (auto range = detail::rangeToDeleteBackward(text_, selection_)) replace(*range, "");
}

// ---- Touches: a drag scrolls, a tap begins editing.

void TextView::touchesBegan(const TouchSet& touches, const Event*) {
    if (touches.empty()) return;
    // Only the first touch is followed, in window coordinates, so scrolling the bounds does not
    // shift it.
    dragFrom_ = touches.front()->locationInWindow();
    dragged_ = false;
}

void TextView::touchesMoved(const TouchSet& touches, const Event*) {
    if (touches.empty() || !dragFrom_) return;
    const Point p = touches.front()->locationInWindow();
    // A finger moving up gives a positive dy and a larger offset. The 10-point slop applies only
    // before the first scroll; dragFrom_ then moves with each step.
    const double dy = dragFrom_->y - p.y;
    if (!dragged_ && std::abs(dy) < kDragSlop) return;
    dragged_ = true;
    dragFrom_ = p;
    // With scrolling off, the touch still counts as dragged, so it will not begin editing.
    if (!scrollEnabled_) return;
    setContentOffset({contentOffset().x, std::clamp(contentOffset().y + dy, 0.0, maxOffsetY())});
}

void TextView::touchesEnded(const TouchSet& touches, const Event*) {
    // A tap is a touch that began here and never passed the slop.
    const bool tap = dragFrom_ && !dragged_;
    dragFrom_.reset();
    if (tap && editable_ && !editing_) becomeFirstResponder();
}

void TextView::touchesCancelled(const TouchSet&, const Event*) {
    dragFrom_.reset();
}

}  // namespace ui
