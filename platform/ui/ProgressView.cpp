/*
 * Draws a horizontal fill bar: the track (an image, or the track colour unless clear) across the
 * bounds, then the filled part from progressRect() over it. Each setter stores its value and asks
 * for a redraw, so drawing always reads the current state. Progress is kept within 0…1, so the
 * filled width stays inside the bounds.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"

namespace ui {

// Starts zero wide and kHeight tall; the width is left to the caller or to sizeThatFits. The bar
// takes no touches, so they pass to the views behind it.
ProgressView::ProgressView(Style style) : style_(style) {
    setFrame({0, 0, 0, kHeight});
    setUserInteractionEnabled(false);
}

ProgressView::ProgressView(const gfx::Rect& frame) : View(frame), style_(Style::Default) {
    setUserInteractionEnabled(false);
}

void ProgressView::setProgressViewStyle(Style style) {
    style_ = style;
    setNeedsDisplay();
}

// The animated flag is ignored and the new value appears at the next redraw; e.g. 1.4 is stored as
// 1 and -0.2 as 0.
void ProgressView::setProgress(double progress, bool) {
    // NaN (a division by a zero total) shows as empty.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

gfx::Color ProgressView::progressTintColor() const {
    return progressTint_.value_or(tintColor());
}

void ProgressView::setProgressTintColor(std::optional<gfx::Color> c) {
    progressTint_ = c;
    setNeedsDisplay();
}

gfx::Color ProgressView::trackTintColor() const {
    if (trackTint_) return *trackTint_;
    // Without a track colour of its own, the Bar style gets clear, which drawRect skips, so no
    // track is drawn; Default gets light grey.
    return style_ == Style::Bar ? gfx::Color::clear() : gfx::Color::rgba(0.72, 0.72, 0.72);
}

void ProgressView::setTrackTintColor(std::optional<gfx::Color> c) {
    trackTint_ = c;
    setNeedsDisplay();
}

void ProgressView::setProgressImage(gfx::ImagePtr image) {
    progressImage_ = std::move(image);
    setNeedsDisplay();
}

void ProgressView::setTrackImage(gfx::ImagePtr image) {
    trackImage_ = std::move(image);
    setNeedsDisplay();
}

gfx::Rect ProgressView::progressRect() const {
    const gfx::Rect b = bounds();
    // Anchored at the left edge; e.g. bounds 200 wide at progress 0.25 give a rect 50 wide.
    return {b.x(), b.y(), b.width() * progress_, b.height()};
}

gfx::Size ProgressView::sizeThatFits(gfx::Size size) const {
    // A zero or negative proposed width falls back to the current width; the height is always
    // kHeight.
    return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void ProgressView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    if (trackImage_) {
        context.drawImage(*trackImage_, b);
    } else if (!trackTintColor().isClear()) {
        context.setFillColor(trackTintColor());
        context.fillRect(b);
    }
    const gfx::Rect p = progressRect();
    // At progress 0 the rect has no width, so only the track is drawn.
    if (p.isEmpty()) return;
    if (progressImage_) {
        context.drawImage(*progressImage_, p);
    } else {
        context.setFillColor(progressTintColor());
        context.fillRect(p);
    }
}

}  // namespace ui
