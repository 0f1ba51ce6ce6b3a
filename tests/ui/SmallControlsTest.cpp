/*
 * Checks the pull-to-refresh header and footer on a 375×667 list screen with 1000 points of
 * content. It also covers the button touch-margin helper, the border helpers and the gradient
 * view. The refresh tests drive the list with drags and the window clock. A LiftRecorder delegate
 * captures the control's state at the moment the finger lifts, and counters on the screen show how
 * often each refreshing block ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/render/NamedImages.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/UIButton+Border.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/ZVGradientView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using ui::RefreshState;

// Notes the header's and footer's states at the moment the finger lifts.
struct LiftRecorder : ui::ScrollViewDelegate {
    std::shared_ptr<ui::RefreshComponent> control;
    std::vector<RefreshState> atLift;
    // Runs as the drag ends and before the clock advances, so a pull past the threshold reads
    // Pulling here rather than Refreshing.
    void scrollViewDidEndDragging(ui::ScrollView&, bool) override {
        atLift.push_back(control->state());
    }
};

// A list screen: a scroll view with 1000 points of content, a header and a footer.
class ListScreen : public ui::ViewController {
  public:
    std::shared_ptr<ui::ScrollView> list;
    std::shared_ptr<ZVRefreshHeader> header;
    std::shared_ptr<ZVRefreshFooter> footer;
    int headerRefreshes = 0;
    int footerRefreshes = 0;

    void viewDidLoad() override {
        list = std::make_shared<ui::ScrollView>(view()->bounds());
        list->setContentSize({375, 1000});
        // Each refreshing block only counts its calls, which lets tests check how many refreshes
        // started.
        header = ZVRefreshHeader::headerWithRefreshingBlock([this] { ++headerRefreshes; });
        footer = ZVRefreshFooter::footerWithRefreshingBlock([this] { ++footerRefreshes; });
        list->addSubview(header);
        list->addSubview(footer);
        view()->addSubview(list);
    }
};

class SmallControlsTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;  // before the screen loads its images
    std::shared_ptr<ListScreen> screen = std::make_shared<ListScreen>();
    ui::testing::TestWindow window{screen};
};

TEST_F(SmallControlsTest, HeaderFrameNamesRunFromMinusTwo) {
    // The number is padded to five characters after loading_. For −2, the minus sign takes a
    // digit's place, giving loading_0000-2.
    const std::vector<std::pair<long, std::string>> cases = {
        {-2, "loading_0000-2"}, {0, "loading_00000"},  {9, "loading_00009"},
        {10, "loading_00010"},  {25, "loading_00025"}, {37, "loading_00037"}};
    for (const auto& [n, name] : cases) EXPECT_EQ(ZVRefreshHeader::frameName(n), name);
    // The numbers −2 to 25 make the 28 idle frames, matching the pull cases below. The refreshing
    // loop runs from 27 to 37, which is 11 frames.
    EXPECT_EQ(ZVRefreshHeader::idleFrames().size(), 28u);
    const auto loop = ZVRefreshHeader::refreshingFrames();
    ASSERT_EQ(loop.size(), 11u);
    EXPECT_EQ(loop.front(), gfx::Image::named("loading_00027"));
    EXPECT_EQ(loop.back(), gfx::Image::named("loading_00037"));
}

TEST_F(SmallControlsTest, HeaderIdleFrameFollowsThePull) {
    auto& header = *screen->header;
    // The 54-point header sits just above the content, at y −54.
    EXPECT_EQ(header.frame(), (gfx::Rect{0, -54, 375, 54}));
    EXPECT_TRUE(header.stateLabel()->isHidden());
    EXPECT_TRUE(header.lastUpdatedTimeLabel()->isHidden());
    // Pull fraction × 28 frames, the last one at a full pull and beyond.
    const std::vector<std::pair<double, std::string>> cases = {{0.5, "loading_00012"},
                                                               {0.02, "loading_0000-2"},
                                                               {0.99, "loading_00025"},
                                                               {1.0, "loading_00025"}};
    for (const auto& [fraction, name] : cases) {
        // For example, fraction 0.5 × 28 gives index 14, which is frame 12 because numbering
        // starts at −2. Fraction 0.02 gives index 0, frame −2. Fractions 0.99 and 1.0 both land on
        // the last index, 27, which is frame 25.
        screen->list->setContentOffset({0, -54 * fraction});
        EXPECT_EQ(header.gifView()->image(), gfx::Image::named(name)) << fraction;
        EXPECT_EQ(header.state(), RefreshState::Idle);
    }
}

TEST_F(SmallControlsTest, HeaderPulledPastItsHeightRefreshesOnRelease) {
    auto recorder = std::make_shared<LiftRecorder>();
    recorder->control = screen->header;
    screen->list->setDelegate(recorder);

    // A short pull springs back without refreshing.
    window.drag({187, 200}, {187, 240});
    window.advance(1);
    EXPECT_EQ(recorder->atLift.back(), RefreshState::Idle);
    EXPECT_EQ(screen->header->state(), RefreshState::Idle);
    EXPECT_EQ(screen->headerRefreshes, 0);

    // This 400-point drag passes the threshold, so the header is already Pulling and animating
    // when the finger lifts.
    window.drag({187, 200}, {187, 600});
    EXPECT_EQ(recorder->atLift.back(), RefreshState::Pulling);
    EXPECT_TRUE(screen->header->gifView()->isAnimating());
    window.advance(1);
    EXPECT_EQ(screen->header->state(), RefreshState::Refreshing);
    EXPECT_EQ(screen->headerRefreshes, 1);
    // While refreshing, a 54-point top inset keeps the header in view.
    EXPECT_EQ(screen->list->contentInset().top, 54);
    EXPECT_EQ(screen->list->contentOffset().y, -54) << "the header stays in view";
    EXPECT_EQ(screen->header->gifView()->animationImages(), ZVRefreshHeader::refreshingFrames());

    // Ending the refresh returns the inset and offset to 0 and stops the animation.
    screen->header->endRefreshing();
    window.advance(1);
    EXPECT_EQ(screen->header->state(), RefreshState::Idle);
    EXPECT_EQ(screen->list->contentInset().top, 0);
    EXPECT_EQ(screen->list->contentOffset().y, 0);
    EXPECT_FALSE(screen->header->gifView()->isAnimating());
}

TEST_F(SmallControlsTest, FooterLoadsMoreWhenPulledUpPastTheEnd) {
    auto& footer = *screen->footer;
    EXPECT_EQ(footer.frame().y(), 1000) << "under the content";
    EXPECT_EQ(footer.gifView()->image(), nullptr) << "idle shows nothing";
    EXPECT_TRUE(footer.stateLabel()->isHidden());

    auto recorder = std::make_shared<LiftRecorder>();
    recorder->control = screen->footer;
    screen->list->setDelegate(recorder);
    // 333 = 1000 − 667, which is the bottom of the content.
    screen->list->setContentOffset({0, 333});  // the end of the content
    EXPECT_EQ(footer.gifView()->image(), nullptr);

    window.drag({187, 600}, {187, 200});
    EXPECT_EQ(recorder->atLift.back(), RefreshState::Pulling);
    window.advance(1);
    EXPECT_EQ(footer.state(), RefreshState::Refreshing);
    EXPECT_EQ(screen->footerRefreshes, 1);
    // The 44-point footer gets a bottom inset, and the offset scrolls it into view: 333 + 44.
    EXPECT_EQ(screen->list->contentInset().bottom, 44);
    EXPECT_EQ(screen->list->contentOffset().y, 333 + 44);

    // More rows arrived: the footer follows the content.
    screen->list->setContentSize({375, 1500});
    EXPECT_EQ(footer.frame().y(), 1500);

    footer.endRefreshingWithNoMoreData();
    window.advance(1);
    EXPECT_EQ(footer.state(), RefreshState::NoMoreData);
    EXPECT_EQ(screen->list->contentInset().bottom, 0);
    EXPECT_FALSE(footer.gifView()->isAnimating());
    EXPECT_EQ(footer.gifView()->image(), nullptr);

    // No more data: pulling again loads nothing until reset.
    screen->list->setContentOffset({0, 833});
    // 833 = 1500 − 667, the new end of the content. The refresh count stays at 1.
    window.drag({187, 600}, {187, 200});
    window.advance(1);
    EXPECT_EQ(screen->footerRefreshes, 1);
    footer.resetNoMoreData();
    EXPECT_EQ(footer.state(), RefreshState::Idle);
}

TEST_F(SmallControlsTest, ShortContentKeepsTheFooterUnderTheVisibleArea) {
    screen->list->setContentSize({375, 300});
    // With only 300 points of content, the footer sits at the visible bottom, 667, not at 300.
    EXPECT_EQ(screen->footer->frame().y(), 667);
    screen->footer->beginRefreshing();
    window.advance(1);
    EXPECT_EQ(screen->footerRefreshes, 1);
    // The inset is 44 for the footer plus 667 − 300 = 367 of empty space. The offset scrolls 44 to
    // show the footer.
    EXPECT_EQ(screen->list->contentInset().bottom, 44 + 367);
    EXPECT_EQ(screen->list->contentOffset().y, 44);
    screen->footer->endRefreshing();
    window.advance(1);
    EXPECT_EQ(screen->list->contentInset().bottom, 0);
    EXPECT_EQ(screen->list->contentOffset().y, 0);
}

TEST(EnlargeEdgeTest, TouchAreaGrowsByTheMargins) {
    ui::Button plain(gfx::Rect{0, 0, 20, 20});
    // Without margins, the enlarged rect equals the bounds.
    EXPECT_EQ(enlargedRect(plain), (gfx::Rect{0, 0, 20, 20}));

    ui::Button button(gfx::Rect{0, 0, 20, 20});
    setEnlargeEdgeWithTop(button, 10, 10, 10, 10);
    // Margins of 10 on each side grow 20×20 to 40×40 starting at (−10, −10). Touches at −11 or 31
    // fall just outside.
    EXPECT_EQ(enlargedRect(button), (gfx::Rect{-10, -10, 40, 40}));
    const std::vector<std::pair<gfx::Point, bool>> touches = {
        {{-8, 25}, true}, {{-11, 5}, false}, {{29, 29}, true}, {{10, 31}, false}};
    for (const auto& [p, inside] : touches)
        EXPECT_EQ(button.pointInside(p, nullptr), inside) << p.x << "," << p.y;

    ui::Button zero(gfx::Rect{0, 0, 20, 20});
    setEnlargeEdge(zero, 0);
    EXPECT_EQ(enlargedRect(zero), zero.bounds());
    EXPECT_FALSE(zero.pointInside({-1, 5}, nullptr));
    EXPECT_TRUE(zero.pointInside({1, 5}, nullptr));

    ui::Button uneven(gfx::Rect{0, 0, 20, 20});
    setEnlargeEdgeWithTop(uneven, 1, 2, 3, 4);
    // The arguments run top 1, right 2, bottom 3, left 4. That gives x −4 and y −1, with width 20
    // + 4 + 2 = 26 and height 20 + 1 + 3 = 24.
    EXPECT_EQ(enlargedRect(uneven), (gfx::Rect{-4, -1, 26, 24}));
}

TEST(ButtonBorderTest, LinesArePlacedOnceFromTheSizeAtTheCall) {
    ui::Button button(gfx::Rect{10, 10, 100, 40});
    const auto color = gfx::Color::red();
    addTopBorderWithColor(button, color, 1);
    addBottomBorderWithColor(button, color, 2);
    addLeftBorderWithColor(button, color, 3);
    addRightBorderWithColor(button, color, 4);
    // The frame grows after the borders are added, yet the lines keep their 100×40 geometry.
    button.setFrame({10, 10, 200, 80});
    const auto& layers = button.layer()->sublayers();
    std::vector<gfx::Rect> frames;
    for (auto& l : layers)
        if (l->backgroundColor() == color) frames.push_back(l->frame());
    const std::vector<gfx::Rect> expected = {
        {0, 0, 100, 1}, {0, 38, 100, 2}, {0, 0, 3, 40}, {96, 0, 4, 40}};
    EXPECT_EQ(frames, expected);
}

TEST(GradientViewTest, BackedByAGradientLayer) {
    ZVGradientView view(gfx::Rect{0, 0, 10, 10});
    view.gradientLayer().setColors({gfx::Color::red(), gfx::Color::blue()});
    // The view's own layer is a gradient layer and holds the colours set through gradientLayer.
    ASSERT_NE(view.layerAs<ui::GradientLayer>(), nullptr);
    EXPECT_EQ(view.layerAs<ui::GradientLayer>()->colors().size(), 2u);
}

}  // namespace
