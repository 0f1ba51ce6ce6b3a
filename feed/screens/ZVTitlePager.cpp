/*
 * Builds the title strip, its yellow bar and the paging content view inside a given view, all
 * sized from the main screen rather than from that view. The owner calls addTitles once, marks
 * titles with markTitle and adds pages lazily with addPage. It forwards every pager scroll to
 * followOffset and reads currentPage when scrolling stops. A button's tag, its page index and its
 * position along both scroll views are the same index. The strip is one screen wide and does not
 * scroll, while the pager is n screens wide.
 */
#include "feed/screens/ZVTitlePager.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "ui/UIColor+Hex.h"

namespace {

// The 3-point bar spans y 31.5 to 34.5 of the 37.5-point strip.
constexpr double kIndicatorY = 31.5;
constexpr double kIndicatorHeight = 3;
// The grey level a title reaches when its page is a full screen away; level zero is black.
constexpr double kGreyOnPage = 0.612;

gfx::Size screenSize() {
    return ui::Screen::main().size();
}

double titleWidth(ui::Button& button) {
    // The 1000-point box lets the label size to its text width.
    return button.titleLabel()->sizeThatFits({1000, 1000}).width;
}

}  // namespace

ZVTitlePager::ZVTitlePager(ui::View& view, gfx::Color pagerColor) {
    const auto screen = screenSize();
    auto line = std::make_shared<ui::Layer>();
    line->setFrame({0, 0, screen.width, 1});
    line->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    view.layer()->addSublayer(line);

    titleScrollView_ =
        std::make_shared<ui::ScrollView>(gfx::Rect{0, kTitleTop, screen.width, kTitleHeight});
    titleScrollView_->setBackgroundColor(gfx::Color::whiteColor());
    // Both scroll views leave status-bar taps to the visible grid.
    titleScrollView_->setScrollsToTop(false);
    view.addSubview(titleScrollView_);

    viewSelected_ = std::make_shared<ui::View>(gfx::Rect{0, kIndicatorY, 100, kIndicatorHeight});
    viewSelected_->layer()->setCornerRadius(1.5);
    viewSelected_->setClipsToBounds(true);
    viewSelected_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    titleScrollView_->addSubview(viewSelected_);

    // The pager starts right under the strip, at y 39.5, and is a full screen tall.
    contentScrollView_ = std::make_shared<ui::ScrollView>(
        gfx::Rect{0, kTitleTop + kTitleHeight, screen.width, screen.height});
    contentScrollView_->setScrollsToTop(false);
    contentScrollView_->setBackgroundColor(pagerColor);
    view.addSubview(contentScrollView_);
}

void ZVTitlePager::addTitles(const std::vector<std::string>& titles,
                             std::function<void(ui::Button&)> onTouchDown) {
    // Each button is W / n wide, at i * W / n. For W = 375 and three titles, that is 125 points at
    // 0, 125 and 250. With no titles the loop is skipped and the pager's content is zero wide.
    const double W = screenSize().width;
    const double n = static_cast<double>(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<ui::Button>(
            gfx::Rect{static_cast<double>(i) * W / n, 0, W / n, kTitleHeight});
        button->setTag(static_cast<int>(i));
        button->setTitle(titles[i]);
        button->setTitleColor(colorWithHexColorString("999999", 1));
        button->titleLabel()->setFont(gfx::Font::systemFont(14));
        // The callback is copied into each button's action and fires on touch-down, not on lift.
        button->addTarget(
            [onTouchDown](ui::Control& control) { onTouchDown(static_cast<ui::Button&>(control)); },
            ui::ControlEvents::TouchDown);
        buttons_.push_back(button);
        titleScrollView_->addSubview(button);
    }
    titleScrollView_->setContentSize({W, 0});
    titleScrollView_->setShowsHorizontalScrollIndicator(false);
    contentScrollView_->setContentSize({W * n, 0});
    contentScrollView_->setPagingEnabled(true);
    contentScrollView_->setShowsHorizontalScrollIndicator(false);
}

void ZVTitlePager::markTitle(ui::Button& button) {
    // The previously marked title goes back to grey before the new one turns black.
    if (auto previous = selTitleButton_.lock()) {
        previous->setTitleColor(colorWithHexColorString("999999", 1));
        previous->setTransform(gfx::AffineTransform::identity());
    }
    button.setTitleColor(colorWithHexColorString("000000", 1));
    button.setTransform(gfx::AffineTransform::makeScale(1, 1));
    // Stored weakly from buttons_, matched by address. A button not in buttons_ leaves the
    // previous selection stored.
    for (const auto& b : buttons_)
        if (b.get() == &button) selTitleButton_ = b;
    // Page 0 at start moves no offset, so nothing else would place the bar.
    if (button.tag() == 0) {
        // The bar is 12 points wider than the text and centred in the button. A 125-wide button
        // with 28-point text gives t = 40 and x = 42.5. Only tag 0 is placed here, since its
        // origin is 0; followOffset places the bar for the other titles.
        const double t = titleWidth(button) + 12;
        auto frame = viewSelected_->frame();
        viewSelected_->setFrame(
            {(button.frame().size.width - t) / 2, frame.origin.y, t, frame.size.height});
    }
}

void ZVTitlePager::addPage(std::size_t index, ui::View& page) {
    // A view that already has a superview is left where it is, so each page is added only once.
    if (page.superview()) return;
    const auto screen = screenSize();
    const double top = contentScrollView_->frame().origin.y;
    // The page sits at index * screen width. Its height leaves out the strip, e.g. screen.height -
    // 39.5.
    page.setFrame(
        {static_cast<double>(index) * screen.width, 0, screen.width, screen.height - top});
    contentScrollView_->addSubview(page.shared_from_this());
}

void ZVTitlePager::jumpToPage(std::size_t index) {
    contentScrollView_->setContentOffset({static_cast<double>(index) * screenSize().width, 0});
}

std::size_t ZVTitlePager::pageAt(double offset) const {
    // Takes the floor of offset over screen width, clamped to 0..count-1. Offset 500 on a 375-wide
    // screen gives page 1, and a negative bounce gives 0. Needs a non-empty buttons_, which
    // currentPage checks.
    const double position = std::max(0.0, offset / screenSize().width);
    return std::min(static_cast<std::size_t>(position), buttons_.size() - 1);
}

std::size_t ZVTitlePager::currentPage() const {
    return buttons_.empty() ? 0 : pageAt(contentScrollView_->contentOffset().x);
}

void ZVTitlePager::followOffset() {
    if (buttons_.empty()) return;
    const double o = contentScrollView_->contentOffset().x;
    // position splits into page i and fraction f. Offset 187.5 of 375 gives i = 0 and f = 0.5, so
    // both titles sit at level 0.306. The left title nears black as f falls, the right one as f
    // rises. On the last page, clamping gives f = 0 and there is no right neighbour.
    const double position =
        std::clamp(o / screenSize().width, 0.0, static_cast<double>(buttons_.size() - 1));
    const auto i = static_cast<std::size_t>(position);
    const double f = position - static_cast<double>(i);
    auto& left = *buttons_[i];
    left.setTransform(gfx::AffineTransform::makeScale(1, 1));
    left.setTitleColor(gfx::Color::white(kGreyOnPage * f));
    if (i + 1 < buttons_.size()) {
        auto& right = *buttons_[i + 1];
        right.setTransform(gfx::AffineTransform::makeScale(1, 1));
        right.setTitleColor(gfx::Color::white(kGreyOnPage * (1 - f)));
    }
    const double t = titleWidth(left) + 12;
    const double content = contentScrollView_->contentSize().width;
    const double strip = titleScrollView_->contentSize().width;
    auto frame = viewSelected_->frame();
    // o / content * strip equals o / n, which at rest on page k is k * W / n, the origin of button
    // k. The centring term uses only the left title's width. o is not clamped, so the bar follows
    // a bounce past either end.
    const double x = (content > 0 ? o / content * strip : 0) + (left.frame().size.width - t) / 2;
    viewSelected_->setFrame({x, frame.origin.y, t, frame.size.height});
}
