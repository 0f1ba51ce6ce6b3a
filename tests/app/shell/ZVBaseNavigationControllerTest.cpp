#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UIWindow+CurrentViewController.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVBaseViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "ui/UIColor+Hex.h"

namespace {

// A screen with a right-hand menu that logs what the stack tells it.
class MenuScreen : public ZVBaseViewController, public ZVSlideMenuScreen {
  public:
    explicit MenuScreen(bool hasMenuController = true) {
        if (hasMenuController) menu = std::make_shared<ui::ViewController>();
    }
    bool slideNavigationControllerShouldDisplayRightMenu() override { return true; }
    std::shared_ptr<ui::ViewController> getRightMenu() override { return menu; }
    void onMenuWillOpen() override { log.push_back("will-open"); }
    void onMenuWillClose() override { log.push_back("will-close"); }
    void onMenuDidOpened(int menu) override { log.push_back("did-open " + std::to_string(menu)); }
    void onMenuDidClosed() override { log.push_back("did-close"); }

    std::shared_ptr<ui::ViewController> menu;
    std::vector<std::string> log;
};

class SlideMenuTest : public zvtest::PlatformTest {
  protected:
    SlideMenuTest() {
        nav->pushViewController(screen, true);
        window.advance(1);
    }
    double x() const { return nav->view()->frame().x(); }

    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVBaseViewController>());
    ui::testing::TestWindow window{nav};
    std::shared_ptr<MenuScreen> screen = std::make_shared<MenuScreen>();
    static constexpr double kOpen = 60 - 375;
};

TEST_F(SlideMenuTest, ScreenThatAsksForAMenuGetsItBehindTheStack) {
    ASSERT_EQ(nav->righMenu(), screen->menu);
    auto menuView = screen->menu->view();
    ASSERT_EQ(menuView->superview(), window.window());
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
    nav->openMenu(0, [&] { screen->log.push_back("never"); });
    window.advance(1);
    EXPECT_FALSE(nav->isMenuOpen());

    nav->openRightMenuWithCompletion([&] { screen->log.push_back("opened"); });
    EXPECT_TRUE(screen->log.empty());
    window.advance(ZVBaseNavigationController::kMenuDuration + 0.01);
    EXPECT_EQ(x(), kOpen);
    EXPECT_TRUE(nav->isMenuOpen());
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());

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
    EXPECT_EQ(screen->log, (std::vector<std::string>{"opened", "did-open 1", "did-close"}));
}

TEST_F(SlideMenuTest, FlicksOpenAndCloseQuickly) {
    ASSERT_TRUE(window.drag({300, 300}, {150, 300}, 0.05, 5));
    window.advance(ZVBaseNavigationController::kFlickDuration + 0.01);
    EXPECT_EQ(x(), kOpen);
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
        nav->closeMenuWithDuration(0, {});
        window.advance(0.01);
        ASSERT_TRUE(window.drag({370, 300}, {370 - c.distance, 300}, 3, 30));
        EXPECT_GE(x(), kOpen);
        window.advance(0.5);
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
    nav->pushViewController(next, false);
    EXPECT_EQ(nav->topViewController(), screen);
    window.advance(0.01);
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(nav->topViewController(), next);
    EXPECT_FALSE(nav->righMenu());

    nav->popViewController(false);
    window.advance(1);
    nav->openRightMenuWithCompletion();
    window.advance(0.5);
    EXPECT_TRUE(nav->popToRootViewController(false).empty());
    window.advance(0.01);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SlideMenuTest, ScreenWithoutAMenuControllerInstallsNothing) {
    nav->setEnableSwipeGesture(false);
    nav->pushViewController(std::make_shared<MenuScreen>(false), false);
    window.advance(1);
    EXPECT_FALSE(nav->righMenu());
    EXPECT_FALSE(nav->enableSwipeGesture());
}

TEST_F(SlideMenuTest, BarHasTheAppsLook) {
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->barTintColor(), colorWithHexColorString("fff000", 1));
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, colorWithHexColorString("191919", 1));
    // A base screen hides the bar's hairline.
    EXPECT_TRUE(bar->hairlineView()->isHidden());
}

class VisibleScreenTest : public zvtest::PlatformTest {};

TEST_F(VisibleScreenTest, FollowsStacksTabsAndPresentations) {
    auto plain = std::make_shared<ui::ViewController>();
    EXPECT_EQ(getVisibleViewControllerFrom(plain), plain);
    EXPECT_EQ(getVisibleViewControllerFrom(nullptr), nullptr);

    auto top = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<ui::ViewController>());
    nav->pushViewController(top, false);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::ViewController>(), nav});
    tabs->setSelectedIndex(1);
    ui::testing::TestWindow window(tabs);
    window.advance(1);
    EXPECT_EQ(visibleViewController(*window.window()), top);

    auto modal = std::make_shared<ui::ViewController>();
    top->presentViewController(modal, false);
    window.advance(1);
    EXPECT_EQ(visibleViewController(*window.window()), modal);
}

}  // namespace
