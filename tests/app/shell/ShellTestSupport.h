#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/screens/ZVChannelViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/TextField.h"
#include "platform/ui/testing/TestWindow.h"
#include "settings/LoginViewController.h"
#include "settings/ZVLoginTextField.h"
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
    // After a publish: the user's channel page on top of the channel tab,
    // with neither the footer nor the "+" over its bottom.
    void expectChannelPageOnTop(long long channelId) {
        EXPECT_FALSE(shell->presentedViewController());
        EXPECT_EQ(shell->selectedIndex(), 1u);
        auto page = std::dynamic_pointer_cast<ZVChannelViewController>(tab(1)->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->channelId(), channelId);
        EXPECT_EQ(window.visibleViewController(), page);
        EXPECT_FALSE(ui::testing::isVisible(*shell->footerView()));
        EXPECT_FALSE(ui::testing::isVisible(*shell->buttonNew()));
    }
    // The login screen the square's gate shows while signed out.
    std::shared_ptr<LoginViewController> login() const {
        return std::dynamic_pointer_cast<LoginViewController>(tab(0)->topViewController());
    }
    // Signs in on the login screen as a person does; the server answers
    // "/login" with the reply.
    void signInOnTheLoginScreen(const std::string& reply) {
        server.once("POST", "/login", FixtureReply::json(reply));
        auto screen = login();
        ASSERT_TRUE(screen);
        for (const auto& [field, text] :
             {std::pair{screen->textFieldUserName()->textField(), std::string("13800000043")},
              {screen->textFieldPassword()->textField(), std::string("secret")}}) {
            ASSERT_TRUE(window.tap(field));
            ASSERT_TRUE(window.typeText(text));
        }
        ASSERT_TRUE(window.tap(screen->btnLogin()));
        ASSERT_TRUE(time.waitFor([&] { return tab(0)->viewControllers().size() == 1; }));
        window.advance(1);
    }
};

}  // namespace zvtest
