#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, the current one lit. A tap right of the lit
// dot moves to the next page, left of it to the previous one, and sends
// value-changed.
class PageControl : public Control {
  public:
    static constexpr double kDotSide = 7;
    static constexpr double kDotSpacing = 9;
    static constexpr double kHeight = 37;

    PageControl();
    explicit PageControl(const gfx::Rect& frame);

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return current_; }
    // Cut to the pages.
    void setCurrentPage(long page);
    // With a single page (or none) nothing shows and taps do nothing.
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool on);
    // A tap changes the current page but the lit dot waits for
    // updateCurrentPageDisplay.
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool on) { defers_ = on; }
    void updateCurrentPageDisplay();
    long displayedPage() const { return displayed_; }

    gfx::Color pageIndicatorTintColor() const;
    void setPageIndicatorTintColor(std::optional<gfx::Color> c);
    gfx::Color currentPageIndicatorTintColor() const;
    void setCurrentPageIndicatorTintColor(std::optional<gfx::Color> c);

    // Whether the dots show at all now.
    bool isShowingDots() const { return !(hidesForSinglePage_ && pages_ <= 1) && pages_ > 0; }
    // The centre of a page's dot, in bounds coordinates.
    gfx::Point dotCenter(long page) const;
    static gfx::Size sizeForNumberOfPages(long pages);
    gfx::Size sizeThatFits(gfx::Size size) const override { return sizeForNumberOfPages(pages_); }
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

    std::shared_ptr<View> hitTest(gfx::Point point, const Event* event) override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;

  private:
    long pages_ = 0;
    long current_ = 0;
    long displayed_ = 0;
    bool hidesForSinglePage_ = false;
    bool defers_ = false;
    std::optional<gfx::Color> tint_;
    std::optional<gfx::Color> currentTint_;
};

}  // namespace ui
