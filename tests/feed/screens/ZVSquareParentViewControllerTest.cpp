#include "feed/screens/ZVSquareParentViewController.h"

#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVLocalStorage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/testing/TestWindow.h"
#include "settings/LoginViewController.h"
#include "tests/support/ApiServerTest.h"

namespace {

// The square tab's sign-in gate after the new-user guide was seen: a login
// screen over the square while nobody is signed in, one at a time.
class SquareGateTest : public zvtest::ApiServerTest {
  protected:
    std::shared_ptr<ZVSquareParentViewController> square =
        std::make_shared<ZVSquareParentViewController>();
    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(square);
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();

    SquareGateTest() {
        AccountManager::resetSharedAccountManagerForTesting();
        ZVLocalStorage::hiddenNewUserGuide();
    }
    ~SquareGateTest() override { AccountManager::resetSharedAccountManagerForTesting(); }

    static void signIn() {
        auto me = std::make_shared<UserInfo>();
        me->uid = 7;
        me->token = "tok";
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    }
    std::size_t logins() const {
        std::size_t n = 0;
        for (const auto& vc : nav->viewControllers())
            n += std::dynamic_pointer_cast<LoginViewController>(vc) != nullptr;
        return n;
    }
};

TEST_F(SquareGateTest, SignedOutTheSquareShowsOneLoginScreenSignedInNone) {
    tabs->setViewControllers({nav, std::make_shared<ui::ViewController>()});
    {
        ui::testing::TestWindow window(tabs);
        window.advance(1);
        EXPECT_EQ(logins(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav->topViewController()));
        EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
        // Coming back to the tab asks again, but one login screen is enough.
        tabs->setSelectedIndex(1);
        window.advance(1);
        tabs->setSelectedIndex(0);
        window.advance(1);
        EXPECT_EQ(logins(), 1u);
        // A sign-in pops to the square, which then asks for nothing.
        signIn();
        nav->popToRootViewController(false);
        window.advance(1);
        EXPECT_EQ(logins(), 0u);
    }
}

TEST_F(SquareGateTest, SignOutElsewhereReturnsToTheSquareTabWhereTheGateAsks) {
    signIn();
    tabs->setViewControllers({nav, std::make_shared<ui::ViewController>()});
    ui::testing::TestWindow window(tabs);
    window.advance(1);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    tabs->setSelectedIndex(1);
    window.advance(1);
    AccountManager::sharedAccountManager().setLogoutStatus(true);
    window.advance(1);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav->topViewController()));

    // Signed out while the square shows: the login screen goes over it.
    nav->popToRootViewController(false);
    signIn();
    window.advance(1);
    AccountManager::sharedAccountManager().setLogoutStatus(true);
    window.advance(1);
    EXPECT_EQ(logins(), 1u);
}

}  // namespace
