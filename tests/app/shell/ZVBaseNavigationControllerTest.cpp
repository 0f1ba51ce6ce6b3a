/*
 * These tests drive the app's base navigation controller inside a test window, moving the window's
 * clock with advance and checking state between the steps. SlideMenuTest pushes a MenuScreen over
 * a plain root and follows the right-hand menu through its life. The menu is installed behind the
 * stack while that screen is on top, opened by call, tap, flick or slow drag, and closed before a
 * push or pop goes ahead. BarTitleTest renders the window at twice its point scale and reads the
 * title's dark pixels, checking that titles, title views and back titles share the bar without
 * overlap. VisibleScreenTest checks the helpers that find the topmost screen through tabs, stacks
 * and presentations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UINavigationItem+CustomBarButtonItem.h"
#include "app/UIWindow+CurrentViewController.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVBaseViewController.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "ui/UIColor+Hex.h"

namespace {

// A screen with a right-hand menu that logs what the stack tells it.
class MenuScreen : public ZVBaseViewController, public ZVSlideMenuScreen {
  public:
    // With hasMenuController false, menu stays null, so getRightMenu hands the stack nothing even
    // though slideNavigationControllerShouldDisplayRightMenu still answers true;
    // ScreenWithoutAMenuControllerInstallsNothing relies on this.
    explicit MenuScreen(bool hasMenuController = true) {
        if (hasMenuController) menu = std::make_shared<ui::ViewController>();
    }
    bool slideNavigationControllerShouldDisplayRightMenu() override { return true; }
    std::shared_ptr<ui::ViewController> getRightMenu() override { return menu; }
    // Each callback appends one entry to log, so a test can compare the whole sequence of calls;
    // onMenuDidOpened records its int argument, which these tests expect to be 1.
    void onMenuWillOpen() override { log.push_back("will-open"); }
    void onMenuWillClose() override { log.push_back("will-close"); }
    void onMenuDidOpened(int menu) override { log.push_back("did-open " + std::to_string(menu)); }
    void onMenuDidClosed() override { log.push_back("did-close"); }

    // The tests compare this pointer by identity with the stack's righMenu, so it must be the same
    // object the stack installs.
    std::shared_ptr<ui::ViewController> menu;
    std::vector<std::string> log;
};

// Before each test the MenuScreen is pushed animated over a plain ZVBaseViewController root, and
// one second is advanced so the push has finished.
class SlideMenuTest : public zvtest::PlatformTest {
  protected:
    SlideMenuTest() {
        nav->pushViewController(screen, true);
        window.advance(1);
    }
    // The stack's own view moves sideways: x is 0 when closed and negative when slid left to show
    // the menu.
    double x() const { return nav->view()->frame().x(); }

    // Members are built in declaration order, so nav exists before window is built from it, and
    // screen exists before the constructor body pushes it.
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVBaseViewController>());
    ui::testing::TestWindow window{nav};
    std::shared_ptr<MenuScreen> screen = std::make_shared<MenuScreen>();
    // 60 - 375 = -315: the stack slides left by all but 60 points of the 375-point window. Its
    // right edge lands at x 60, leaving a strip from 0 to 60 that the tap at x 30 below hits.
    static constexpr double kOpen = 60 - 375;
};

TEST_F(SlideMenuTest, ScreenThatAsksForAMenuGetsItBehindTheStack) {
    ASSERT_EQ(nav->righMenu(), screen->menu);
    auto menuView = screen->menu->view();
    ASSERT_EQ(menuView->superview(), window.window());
    // The front of the window's subviews is the bottom of its z-order, so the menu lies behind the
    // stack's view.
    EXPECT_EQ(window.window()->subviews().front(), menuView);
    EXPECT_TRUE(nav->enableSwipeGesture());
    EXPECT_FALSE(nav->isMenuOpen());

    // Back on a screen without one, the menu goes.
    nav->popViewController(true);
    window.advance(1);
    EXPECT_FALSE(nav->righMenu());
    EXPECT_FALSE(menuView->superview());
    EXPECT_FALSE(nav->enableSwipeGesture());
}

TEST_F(SlideMenuTest, CallsOpenAndCloseAndTellTheScreenAfterTheCompletion) {
    // The log checked at the end holds no "never", so openMenu with 0 neither opens the menu nor
    // runs its completion.
    nav->openMenu(0, [&] { screen->log.push_back("never"); });
    window.advance(1);
    EXPECT_FALSE(nav->isMenuOpen());

    // The completion waits for the animation: right after the call the log is still empty.
    nav->openRightMenuWithCompletion([&] { screen->log.push_back("opened"); });
    EXPECT_TRUE(screen->log.empty());
    window.advance(ZVBaseNavigationController::kMenuDuration + 0.01);
    EXPECT_EQ(x(), kOpen);
    EXPECT_TRUE(nav->isMenuOpen());
    // While open, the screen's view takes no touches and the interactive pop gesture is off.
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());

    // Full screen slides the stack by the whole width, to -375; leaving it goes back to kOpen. The
    // 0.31 s advances cover each move.
    nav->fullScreenMenu();
    window.advance(0.31);
    EXPECT_EQ(x(), -375);
    nav->exitFullScreenMenu();
    window.advance(0.31);
    EXPECT_EQ(x(), kOpen);

    // A tap on the strip left on screen closes the menu.
    ASSERT_TRUE(window.tapAt({30, 300}));
    window.advance(ZVBaseNavigationController::kMenuDuration + 0.01);
    EXPECT_EQ(x(), 0);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
    // Opening by call logs no will-open; the completion's entry comes before did-open, and the tap
    // on the strip ends in did-close.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"opened", "did-open 1", "did-close"}));
}

TEST_F(SlideMenuTest, FlicksOpenAndCloseQuickly) {
    // A drag of 150 points to the left in 0.05 s, taken in 5 steps, counts as a flick and opens
    // the menu within kFlickDuration.
    ASSERT_TRUE(window.drag({300, 300}, {150, 300}, 0.05, 5));
    window.advance(ZVBaseNavigationController::kFlickDuration + 0.01);
    EXPECT_EQ(x(), kOpen);
    // This drag starts at x 20, inside the 60-point strip the open stack leaves, and flicks to the
    // right to close.
    ASSERT_TRUE(window.drag({20, 300}, {200, 300}, 0.05, 5));
    window.advance(ZVBaseNavigationController::kFlickDuration + 0.01);
    EXPECT_EQ(x(), 0);
    // "Will close" is for a stack moved right of 0, which a right-hand menu
    // never is: every drag announces an opening.
    EXPECT_EQ(screen->log,
              (std::vector<std::string>{"will-open", "did-open 1", "will-open", "did-close"}));
}

TEST_F(SlideMenuTest, SlowReleaseSettlesByHowFarTheStackMoved) {
    struct Case {
        double distance;
        double settled;
    };
    // Less than half the width closes; half or more opens; a drag never goes
    // past the open position.
    for (const Case& c : {Case{100, 0}, Case{250, kOpen}, Case{360, kOpen}}) {
        // Each case starts closed: a zero-length close, applied by a short advance.
        nav->closeMenuWithDuration(0, {});
        window.advance(0.01);
        // A 3-second drag in 30 steps is slow enough not to count as a flick, so where it ends
        // decides the result.
        ASSERT_TRUE(window.drag({370, 300}, {370 - c.distance, 300}, 3, 30));
        // Checked before release: even mid-drag the stack stays at or right of the open position.
        EXPECT_GE(x(), kOpen);
        window.advance(0.5);
        // Streaming the distance labels a failure with the case it came from.
        EXPECT_EQ(x(), c.settled) << c.distance;
    }
    // A drag to the right of a closed stack moves nothing.
    nav->closeMenuWithDuration(0, {});
    window.advance(0.01);
    ASSERT_TRUE(window.drag({100, 300}, {250, 300}, 3, 30));
    EXPECT_EQ(x(), 0);
}

TEST_F(SlideMenuTest, PushOrPopWhileOpenClosesAtOnceFirst) {
    nav->openRightMenuWithCompletion();
    window.advance(0.5);
    auto next = std::make_shared<ZVBaseViewController>();
    // A push while open is held back: right after the call the old screen is still on top, and
    // only after the menu closes at once does the new one arrive.
    nav->pushViewController(next, false);
    EXPECT_EQ(nav->topViewController(), screen);
    window.advance(0.01);
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(nav->topViewController(), next);
    // The new screen asks for no menu, so the menu is removed once it is on top.
    EXPECT_FALSE(nav->righMenu());

    nav->popViewController(false);
    window.advance(1);
    nav->openRightMenuWithCompletion();
    window.advance(0.5);
    // popToRootViewController is likewise held back, so the list it returns is empty; the root
    // alone remains after the next advance.
    EXPECT_TRUE(nav->popToRootViewController(false).empty());
    window.advance(0.01);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SlideMenuTest, ScreenWithoutAMenuControllerInstallsNothing) {
    // Swiping is switched off first, so the check below shows that pushing a screen with no menu
    // controller does not switch it back on.
    nav->setEnableSwipeGesture(false);
    nav->pushViewController(std::make_shared<MenuScreen>(false), false);
    window.advance(1);
    EXPECT_FALSE(nav->righMenu());
    EXPECT_FALSE(nav->enableSwipeGesture());
}

TEST_F(SlideMenuTest, BarHasTheAppsLook) {
    auto bar = nav->navigationBar();
    // Both colours come from hex strings with alpha 1; the bar is also opaque.
    EXPECT_EQ(bar->barTintColor(), colorWithHexColorString("fff000", 1));
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, colorWithHexColorString("191919", 1));
    // A base screen hides the bar's hairline.
    EXPECT_TRUE(bar->hairlineView()->isHidden());
}

class BarTitleTest : public zvtest::PlatformTest {
  protected:
    // A plain ZVBaseViewController with the given title and, if asked, a right bar item whose
    // action does nothing.
    static std::shared_ptr<ZVBaseViewController> screen(const std::string& title, bool rightItem) {
        auto s = std::make_shared<ZVBaseViewController>();
        s->setTitle(title);
        if (rightItem)
            CustomBarButtonItem::setRightItemWithTitle(
                s->navigationItem(), [] {}, "已解锁");
        return s;
    }
    // The title's ink on the bar: the first and last window column (in points)
    // holding a dark pixel inside the title's frame.
    static std::pair<double, double> titleInk(ui::testing::TestWindow& window,
                                              const ui::NavigationBar& bar) {
        // Rendering at scale 2 makes each point two pixel columns; the label's bounds are
        // converted with a null target, into window coordinates.
        ui::Renderer renderer;
        ui::RenderOptions options;
        options.scale = 2;
        const auto surface = renderer.render(*window.window(), options);
        const gfx::Rect r =
            bar.titleLabel()->convertRectToView(bar.titleLabel()->bounds(), nullptr);
        int first = -1, last = -1;
        // The scan goes column by column; within a column, the first dark pixel marks it as ink
        // and the loop moves on to the next column.
        for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x)
            for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y) {
                const gfx::Color c = surface.colorAt(x, y);
                // A pixel is dark when its three channels sum to at most 1.2 of a possible 3.
                if (c.r + c.g + c.b > 1.2) continue;
                if (first < 0) first = x;
                last = x;
                break;
            }
        // Columns convert back to points; last + 1 takes in the right edge of the last column.
        // Dark columns 100 to 149 give {50, 75}. With no dark pixel both stay -1, giving {-0.5,
        // 0}.
        return {first / 2.0, (last + 1) / 2.0};
    }
};

// A title shows whole wherever the bar has room for it, whatever the title of
// the screen below: the back button gives up its title first.
TEST_F(BarTitleTest, TitlesShowWholeOverShortAndLongTitlesBelow) {
    struct Case {
        std::string title;
        bool rightItem;
    };
    // A long title with a right item, and a short one without.
    const Case cases[] = {{"小红Xiaohong的日常频道", true}, {"小红Xiaohong", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Ink widths for the two titles below are compared at the end, within a point, so the
        // title below does not change the top title's width.
        std::vector<double> inkWidths;
        for (const std::string below : {"精选", "小红Xiaohong的日常频道"}) {
            SCOPED_TRACE(below);
            // A fresh stack and window for each pair, so nothing carries over between them.
            auto nav = std::make_shared<ZVBaseNavigationController>(screen(below, false));
            ui::testing::TestWindow window(nav);
            nav->pushViewController(screen(c.title, c.rightItem), true);
            window.advance(1);
            const auto& bar = *nav->navigationBar();
            const auto [inkLeft, inkRight] = titleInk(window, bar);
            inkWidths.push_back(inkRight - inkLeft);
            // Whole: as wide as the text laid out with no limit, and centred.
            EXPECT_NEAR(inkRight - inkLeft, bar.titleLabel()->sizeThatFits({}).width, 4);
            // 187.5 is half the 375-point window width.
            EXPECT_NEAR((inkLeft + inkRight) / 2, 187.5, 3);

            // The back arrow, all it shows, still goes back, also a little right of it.
            ASSERT_TRUE(bar.backButtonView());
            EXPECT_LT(bar.backButtonView()->frame().maxX(), inkLeft);
            const gfx::Rect arrow =
                bar.backButtonView()->convertRectToView(bar.backButtonView()->bounds(), nullptr);
            // The tap lands 40 points right of the arrow's left edge, and the stack still pops
            // back to one screen.
            ASSERT_TRUE(window.tapAt({arrow.minX() + 40, arrow.midY()}));
            window.advance(1);
            EXPECT_EQ(nav->viewControllers().size(), 1u);
        }
        EXPECT_NEAR(inkWidths[0], inkWidths[1], 1);
    }
}

// A title wider than the room between the items is cut with "…" and stays in
// that room.
TEST_F(BarTitleTest, ATitleTooWideForTheRoomIsCutBetweenTheItems) {
    auto nav = std::make_shared<ZVBaseNavigationController>(screen("精选", false));
    ui::testing::TestWindow window(nav);
    const std::string longTitle = "小红Xiaohong的日常频道，小红Xiaohong的精选与会员";
    nav->pushViewController(screen(longTitle, true), true);
    window.advance(1);
    const auto& bar = *nav->navigationBar();
    // The label's frame, in the bar's coordinates, is checked against the back button and the
    // single right item.
    const gfx::Rect title = bar.titleLabel()->frame();
    ASSERT_TRUE(bar.backButtonView());
    ASSERT_EQ(bar.rightItemViews().size(), 1u);
    EXPECT_GE(title.minX(), bar.backButtonView()->frame().maxX());
    EXPECT_LE(title.maxX(), bar.rightItemViews()[0]->frame().minX());
    const auto [inkLeft, inkRight] = titleInk(window, bar);
    // The ink fills all but 20 points of the label's frame.
    EXPECT_GT(inkRight - inkLeft, title.width() - 20) << "the room is used, not left empty";
    // The title's attributes are rebuilt over a bold 17-point default and laid out on one line at
    // the label's width with tail truncation. The layout reports truncation, so the text does not
    // fit whole.
    gfx::TextAttributes a;
    a.font = gfx::Font::boldSystemFont(17);
    a.merge(bar.titleLabel()->attributes());
    gfx::TextLayout::Options o;
    o.width = title.width();
    o.numberOfLines = 1;
    o.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    EXPECT_TRUE(gfx::TextLayout(gfx::AttributedString(longTitle, a), o).isTruncated());
}

// A title view (a search bar, a title pager) keeps clear of the items too: centred
// where it fits, else moved or narrowed into the room between them.
TEST_F(BarTitleTest, ATitleViewStaysBetweenTheItems) {
    const struct {
        double width;
        bool rightItem;
        bool centred;
    } cases[] = {{120, true, true}, {300, true, false}, {340, true, false}, {340, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.rightItem ? " with a right item" : ""));
        auto nav = std::make_shared<ZVBaseNavigationController>(screen("精选", false));
        ui::testing::TestWindow window(nav);
        // An empty title, so only the title view sits in the middle.
        auto top = screen("", c.rightItem);
        auto pager = std::make_shared<ui::View>(gfx::Rect{0, 0, c.width, 30});
        top->navigationItem().setTitleView(pager);
        nav->pushViewController(top, false);
        window.advance(1);
        const auto& bar = *nav->navigationBar();
        const gfx::Rect frame = pager->frame();
        EXPECT_GE(frame.minX(), bar.backButtonView()->frame().maxX());
        const double right = c.rightItem ? bar.rightItemViews()[0]->frame().minX() : 375;
        EXPECT_LE(frame.maxX(), right);
        // An exact comparison: a centred view's midpoint is exactly 187.5.
        EXPECT_EQ(frame.midX() == 187.5, c.centred);
        EXPECT_EQ(frame.height(), 30);
    }
}

// Where back titles show, the title wins room from the back button: its title
// shortens to "返回", then to the arrow alone.
TEST_F(BarTitleTest, TheBackTitleShortensForTheTitle) {
    // The adjustment is a global setting, so it is saved here and restored after the loop for the
    // tests that follow.
    const gfx::Point adjustment = ui::BarButtonItem::backButtonTitlePositionAdjustment();
    struct Case {
        std::string below, title;
        bool rightItem;
        gfx::Point adjustment;
        std::string back;
    };
    const std::string channel = "小红Xiaohong的日常频道";
    // A short or long title keeps the screen below's title as the back title. Under the same long
    // title, the back title shortens; a longer title leaves the arrow alone. A vertical adjustment
    // of -60 hides the title even with room.
    const Case cases[] = {
        {"精选", "会员", false, {0, 0}, "精选"},
        {"精选", channel, true, {0, 0}, "精选"},
        {channel, channel, false, {0, 0}, "返回"},
        {"精选", channel + "，小红Xiaohong的精选与会员", true, {0, 0}, ""},
        {"精选", "会员", false, {0, -60}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below + " / " + c.title);
        auto nav = std::make_shared<ZVBaseNavigationController>(screen(c.below, false));
        ui::testing::TestWindow window(nav);
        // After the app's own look, which hides back titles.
        ui::BarButtonItem::setBackButtonTitlePositionAdjustment(c.adjustment);
        nav->pushViewController(screen(c.title, c.rightItem), false);
        window.advance(1);
        const auto& bar = *nav->navigationBar();
        // The back button must be a BarButtonItemView to report the title it shows.
        auto back = std::dynamic_pointer_cast<ui::BarButtonItemView>(bar.backButtonView());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->shownTitle(), c.back);
        EXPECT_GE(bar.titleLabel()->frame().minX(), back->frame().maxX());
    }
    ui::BarButtonItem::setBackButtonTitlePositionAdjustment(adjustment);
}

class VisibleScreenTest : public zvtest::PlatformTest {};

TEST_F(VisibleScreenTest, FollowsStacksTabsAndPresentations) {
    auto plain = std::make_shared<ui::ViewController>();
    // A controller with no children or presentations is its own visible screen; null gives null.
    EXPECT_EQ(getVisibleViewControllerFrom(plain), plain);
    EXPECT_EQ(getVisibleViewControllerFrom(nullptr), nullptr);

    auto top = std::make_shared<ui::ViewController>();
    // A tab bar whose second tab holds a stack with a pushed screen, selected so that stack is on
    // screen.
    auto nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<ui::ViewController>());
    nav->pushViewController(top, false);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::ViewController>(), nav});
    tabs->setSelectedIndex(1);
    ui::testing::TestWindow window(tabs);
    window.advance(1);
    // The search goes through the selected tab into its stack's top screen.
    EXPECT_EQ(visibleViewController(*window.window()), top);

    auto modal = std::make_shared<ui::ViewController>();
    // A screen presented from the top screen takes over as the visible one.
    top->presentViewController(modal, false);
    window.advance(1);
    EXPECT_EQ(visibleViewController(*window.window()), modal);
}

}  // namespace
