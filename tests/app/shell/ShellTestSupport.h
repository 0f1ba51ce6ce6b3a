#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "feed/ZVPostChannelManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/ApiServerTest.h"
#include "tests/ui/ViewsTestSupport.h"

namespace zvtest {

// Every notification of one name, as it arrived.
class NotificationLog {
  public:
    explicit NotificationLog(const std::string& name)
        : token_(foundation::NotificationCenter::defaultCenter().addObserver(
              name, {}, [this](const foundation::Notification& n) { received.push_back(n); })) {}
    std::vector<foundation::Notification> received;

  private:
    foundation::NotificationCenter::Token token_;
};

// A user signed in for the object's lifetime (signed out, the square tab
// first asks for a sign-in).
struct SignedInUser {
    SignedInUser() {
        AccountManager::resetSharedAccountManagerForTesting();
        auto me = std::make_shared<UserInfo>();
        me->uid = 7;
        me->token = "tok";
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    }
    ~SignedInUser() { AccountManager::resetSharedAccountManagerForTesting(); }
};

// The root tab shell, as launch builds it for a signed-in user, in a window on manual time, with
// the fixture server standing in for every server.
class ShellTest : public ApiServerTest {
  protected:
    ShellTest() {
        kits::Analytics::shared().reset();
        // The grids the shell shows first (the square's first category and the discovery
        // tab) answer empty pages, so that no failed request counts an event.
        for (const char* grid : {"/square/2/posts", "/square/4/posts"})
            server.on(
                "POST", grid,
                zvtest::FixtureReply::json(R"({"status":0,"data":{"list":[],"hasMore":false}})"));
        ZVPostChannelManager::sharedInstance().logout();
        ui::testing::clearShownAlerts();
    }
    ~ShellTest() override { ui::testing::clearShownAlerts(); }

    NamedImages images;
    SignedInUser user;
    std::shared_ptr<ZVCustomTabBarController> shell = AppDelegate::makeTabBarController();
    ui::testing::TestWindow window{shell};

    std::shared_ptr<ZVBaseNavigationController> tab(std::size_t index) const {
        return std::dynamic_pointer_cast<ZVBaseNavigationController>(
            shell->viewControllers().at(index));
    }
    // Opens the publish menu and lets its four stages run.
    void openMenu() {
        ASSERT_TRUE(window.tap(shell->buttonNew()));
        window.advance(4 * ZVCustomTabBarController::kMenuStageDuration + 0.01);
    }
};

}  // namespace zvtest
