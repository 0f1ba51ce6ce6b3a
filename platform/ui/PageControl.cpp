/*
 * Draws a centred row of fixed-size dots, one per page, and turns a tap into a one-page step to
 * the left or right of the lit dot. current_ is the page value, kept within 0 to pages − 1 (0 when
 * there are no pages). displayed_ is the dot drawn lit; the two differ only after a deferred tap,
 * until updateCurrentPageDisplay copies one into the other. Every setter requests a redraw, and
 * hit testing and drawing both give up when isShowingDots() is false.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/Context.h"

namespace ui {

PageControl::PageControl() : Control(gfx::Rect{0, 0, 0, kHeight}) {}

PageControl::PageControl(const gfx::Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long pages) {
    // Negative counts become 0, and the current page is then clamped to the new count.
    pages_ = std::max(0L, pages);
    setCurrentPage(current_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    // With 5 pages, 9 becomes 4 and -2 becomes 0; with no pages the range is 0 to 0. The lit dot
    // follows even when display is deferred.
    current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
    displayed_ = current_;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
    hidesForSinglePage_ = on;
    setNeedsDisplay();
}

void PageControl::updateCurrentPageDisplay() {
    displayed_ = current_;
    setNeedsDisplay();
}

gfx::Color PageControl::pageIndicatorTintColor() const {
    return tint_.value_or(gfx::Color::white(1, 0.2));
}

void PageControl::setPageIndicatorTintColor(std::optional<gfx::Color> c) {
    tint_ = c;
    setNeedsDisplay();
}

gfx::Color PageControl::currentPageIndicatorTintColor() const {
    return currentTint_.value_or(gfx::Color::whiteColor());
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<gfx::Color> c) {
    currentTint_ = c;
    setNeedsDisplay();
}

gfx::Size PageControl::sizeForNumberOfPages(long pages) {
    if (pages <= 0) return {0, kHeight};
    // For 3 pages: 3 × 7 + 2 × 9 = 39 wide, 37 high.
    return {pages * kDotSide + (pages - 1) * kDotSpacing, kHeight};
}

gfx::Point PageControl::dotCenter(long page) const {
    const gfx::Rect b = bounds();
    const double row = sizeForNumberOfPages(pages_).width;
    // The row is centred; for 3 pages in bounds 100 wide at x 0, x0 = 30.5, dot 0's centre is at
    // 34 and dot 1's at 50.
    const double x0 = b.x() + (b.width() - row) / 2;
    return {x0 + page * (kDotSide + kDotSpacing) + kDotSide / 2, b.midY()};
}

std::shared_ptr<View> PageControl::hitTest(gfx::Point point, const Event* event) {
    // Hidden dots let touches pass through to whatever lies behind.
    if (!isShowingDots()) return nullptr;
    return Control::hitTest(point, event);
}

void PageControl::endTrackingWithTouch(const Touch* touch, const Event*) {
    // Only a lift inside the bounds counts.
    if (!touch || !isTouchInside() || !bounds().contains(touch->locationInView(this))) return;
    const double x = touch->locationInView(this).x;
    // The side is judged against the displayed dot, but the step is taken from current_; with 3
    // pages and current 2, a tap on the right gives 3, clamped to 2, so nothing happens.
    const long page = std::clamp(x > dotCenter(displayed_).x ? current_ + 1 : current_ - 1, 0L,
                                 std::max(0L, pages_ - 1));
    if (page == current_) return;
    current_ = page;
    // When deferred, the lit dot stays put until updateCurrentPageDisplay.
    if (!defers_) displayed_ = page;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

void PageControl::drawRect(gfx::Context& context, const gfx::Rect&) {
    if (!isShowingDots()) return;
    for (long i = 0; i < pages_; ++i) {
        const gfx::Point c = dotCenter(i);
        context.setFillColor(i == displayed_ ? currentPageIndicatorTintColor()
                                             : pageIndicatorTintColor());
        context.fillEllipse({c.x - kDotSide / 2, c.y - kDotSide / 2, kDotSide, kDotSide});
    }
}

}  // namespace ui
