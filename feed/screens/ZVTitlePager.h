#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"

namespace ui {
class Button;
class ScrollView;
class View;
}  // namespace ui

// A strip of tab titles over horizontally paged screens, as the square and
// the featured screen show them: a hairline on top, the white strip with a
// yellow bar under the selected title, the pager below it. The titles cross-
// fade between black and grey and the bar slides as the pager moves. The
// owner stays the pager's delegate and forwards its scrolling here.
class ZVTitlePager {
  public:
    static constexpr double kTitleTop = 2;
    static constexpr double kTitleHeight = 37.5;

    // Adds the hairline, the strip and the pager (of the given colour) to view.
    ZVTitlePager(ui::View& view, gfx::Color pagerColor);

    // One equal-width button per title, tagged with its index, reacting on
    // touch-down; the first is not marked yet.
    void addTitles(const std::vector<std::string>& titles,
                   std::function<void(ui::Button&)> onTouchDown);

    // The button turns black (the marked one before grey); the bar sits under
    // the first title when that is the one marked.
    void markTitle(ui::Button& button);
    // Adds a page's view at its place the first time it shows.
    void addPage(std::size_t index, ui::View& page);
    // Straight to the page, without animation.
    void jumpToPage(std::size_t index);
    // Titles and bar after the pager's offset moved. Past either end (a
    // bounce) the nearest title stands for the page.
    void followOffset();
    // The page the pager rests on, clamped to the titles.
    std::size_t currentPage() const;

    const std::shared_ptr<ui::ScrollView>& titleScrollView() const { return titleScrollView_; }
    const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<ui::View>& viewSelected() const { return viewSelected_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    std::shared_ptr<ui::Button> selTitleButton() const { return selTitleButton_.lock(); }

  private:
    std::size_t pageAt(double offset) const;

    std::shared_ptr<ui::ScrollView> titleScrollView_;
    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<ui::View> viewSelected_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::weak_ptr<ui::Button> selTitleButton_;
};
