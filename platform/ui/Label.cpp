/*
 * Each setter stores its property and then either redraws, or, when the fitted size can change,
 * also asks the superview for layout. Every measurement and every draw builds a gfx::TextLayout
 * through layout() from displayText at some font scale. That way sizeThatFits, textRectForBounds,
 * textOrigin and drawTextInRect all work from the same lines. fontScaleForWidth picks the shrink
 * factor for single-line text. textOrigin centres the laid-out lines vertically, and a line taller
 * than the rect overflows evenly above and below it.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/detail/TextSupport.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

// Measuring boxes at least this large are unlimited.
constexpr double kUnlimited = 1e6;

// Non-positive and very large sizes both become 0, so a kUnlimited box and a 0 box reach the
// layout alike. For example, 1e6 gives 0 and 320 stays 320.
double limit(double v) {
    return v <= 0 || v >= kUnlimited ? 0 : v;
}

}  // namespace

Label::Label() : TextAttributes(gfx::Font::systemFont(17)) {
    setUserInteractionEnabled(false);
}

Label::Label(const Rect& frame) : View(frame), TextAttributes(gfx::Font::systemFont(17)) {
    setUserInteractionEnabled(false);
}

void Label::changed() {
    setNeedsDisplay();
    // Changes to the text's size also mark the superview for layout, since sizeThatFits may now
    // return a different size.
    if (auto s = superview()) s->setNeedsLayout();
}

void Label::textAttributesChanged(TextChange change) {
    // Text and font change the fitted size; colour and alignment only the look.
    if (change == TextChange::Appearance)
        setNeedsDisplay();
    else
        changed();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    lineBreakMode_ = mode;
    changed();
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<gfx::Color> color) {
    highlightedColor_ = color;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScale_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    preferredMaxWidth_ = std::max(0.0, width);
    changed();
}

// ---- Text and layout

gfx::AttributedString Label::displayText(double fontScale) const {
    gfx::TextAttributes base;
    base.font = fontScale == 1 ? font_ : font_.withSize(font_.pointSize() * fontScale);
    base.foregroundColor = textColor_;
    if (!attributed_) return gfx::AttributedString(text_, base);
    if (fontScale == 1) return detail::withDefaults(*attributed_, base);
    // Shrinking applies to the runs' own fonts too.
    gfx::AttributedString scaled = *attributed_;
    // Run offsets index the UTF-8 string, but addAttributes takes UTF-16 ranges. Each run's length
    // is therefore converted, and the running total `at` gives the next run's start. Runs without
    // a font of their own are skipped; the scaled base font covers them.
    std::size_t at = 0;
    const std::string& s = attributed_->string();
    for (const auto& run : attributed_->runs()) {
        const std::size_t length =
            foundation::utf16Length(s.substr(run.begin, run.end - run.begin));
        if (run.attributes.font) {
            gfx::TextAttributes a;
            a.font = run.attributes.font->withSize(run.attributes.font->pointSize() * fontScale);
            scaled.addAttributes(a, {at, length});
        }
        at += length;
    }
    return detail::withDefaults(scaled, base);
}

gfx::TextLayout Label::layout(double width, double height, int lines, double fontScale) const {
    gfx::TextLayout::Options o;
    o.width = limit(width);
    o.height = limit(height);
    o.numberOfLines = lines;
    o.lineBreakMode = lineBreakMode_;
    o.alignment = alignment_ == gfx::TextAlignment::Natural ? gfx::TextAlignment::Left : alignment_;
    return gfx::TextLayout(displayText(fontScale), o);
}

double Label::fontScaleForWidth(double width) const {
    // No shrinking happens when the option is off, when the label has more than one line, when the
    // text is empty, or when the width is unlimited.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty() || limit(width) == 0) return 1;
    const double natural = layout(0, 0, 1, 1).size().width;
    if (natural <= width) return 1;
    // A minimum factor of 0 makes the floor 1, so the scale stays at 1 and nothing shrinks.
    const double floor = minimumScale_ > 0 ? minimumScale_ : 1;
    // Widths do not scale exactly with the font: step down until it fits.
    double scale = std::max(floor, width / natural);
    // Example: natural width 200, width 150, floor 0.5. The first guess is 0.75. If that still
    // lays out 152 wide, the next try is 0.7275, and so on until the text fits or the scale
    // reaches 0.5.
    while (scale > floor && layout(0, 0, 1, scale).size().width > width)
        scale = std::max(floor, scale * 0.97);
    return scale;
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    if (text_.empty()) return {bounds.origin, {0, 0}};
    const gfx::TextLayout l =
        layout(bounds.width(), bounds.height(), numberOfLines, fontScaleForWidth(bounds.width()));
    // Sizes are rounded up to whole points and then cut to any limited bounds dimension. For
    // example, 120.3 wide inside 100-wide bounds gives 100.
    Size s{std::ceil(l.size().width), std::ceil(l.size().height)};
    if (limit(bounds.width()) > 0) s.width = std::min(s.width, bounds.width());
    if (limit(bounds.height()) > 0) s.height = std::min(s.height, bounds.height());
    return {bounds.origin, s};
}

Size Label::sizeThatFits(Size size) const {
    double width = kUnlimited;
    // A single-line label measures at unlimited width. A multi-line label wraps at the given
    // width, else at preferredMaxLayoutWidth, else not at all. The height is never limited.
    if (numberOfLines_ != 1) {
        if (size.width > 0)
            width = size.width;
        else if (preferredMaxWidth_ > 0)
            width = preferredMaxWidth_;
    }
    return textRectForBounds({0, 0, width, kUnlimited}, numberOfLines_).size;
}

gfx::TextLayout Label::layoutInRect(const Rect& rect) const {
    return layout(rect.width(), rect.height(), numberOfLines_, fontScaleForWidth(rect.width()));
}

gfx::Point Label::textOrigin(const Rect& rect, const gfx::TextLayout& layout) const {
    // The text rect is cut to the rect; the first line is kept whole all the
    // same, so the layout's own height says how far it stands out.
    const double height =
        std::max(textRectForBounds(rect, numberOfLines_).height(), std::ceil(layout.size().height));
    return {rect.x(), rect.y() + (rect.height() - height) / 2};
}

gfx::EdgeInsets Label::drawingOutsets() const {
    if (text_.empty()) return {};
    const Rect b = bounds();
    // This is how far textOrigin lifts the text above the top edge, and the same amount is claimed
    // below. In the 20-high rect with 24-high text, it is 2 on each side.
    const double over = std::max(0.0, b.y() - textOrigin(b, layoutInRect(b)).y);
    return {over, 0, over, 0};
}

void Label::drawTextInRect(gfx::Context& context, const Rect& rect) {
    if (text_.empty()) return;
    const gfx::TextLayout l = layoutInRect(rect);
    // Alignment is within the rect's width; the lines sit centred vertically.
    const gfx::Point origin = textOrigin(rect, l);
    if (shadowColor_)
        context.drawText(l, {origin.x + shadowOffset_.width, origin.y + shadowOffset_.height},
                         *shadowColor_);
    // A highlight colour wins over dimming. A disabled label draws its text colour at 45% of its
    // alpha. Otherwise no override colour is passed.
    std::optional<gfx::Color> color;
    if (highlighted_ && highlightedColor_)
        color = *highlightedColor_;
    else if (!enabled_)
        color = textColor_.withAlpha(textColor_.a * 0.45);
    context.drawText(l, origin, color);
}

void Label::drawRect(gfx::Context& context, const Rect&) {
    drawTextInRect(context, bounds());
}

}  // namespace ui
