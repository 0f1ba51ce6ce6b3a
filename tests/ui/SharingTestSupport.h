/*
 * Provides shared fixtures for the sharing tests: a white host screen, a helper that signs in a
 * fixed test user, and a base class for the tests. The base class resets analytics, the share
 * service, shown alerts and toasts before each test. After the test it resets all of them except
 * analytics. Tests take screenshots through shoot and read logged event ids through eventIds.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/share/ShareService.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace zvtest {

// A plain white screen for views shown over a screen.
class HostScreen : public ui::ViewController {
  public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::whiteColor()); }
};

// A signed-in user (uid 7, token "tok") for screens that send requests.
inline void signInTestUser() {
    ui::Toast::reset();
    // The shared account manager is reset before the new user logs in, so no earlier login carries
    // into the test.
    AccountManager::resetSharedAccountManagerForTesting();
    auto me = std::make_shared<UserInfo>();
    me->uid = 7;
    me->token = "tok";
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
}

// Fresh analytics, share service and alerts for each test; screenshots kept
// where ZORVEL_SCREENSHOT_DIR says.
class SharingTest : public PlatformTest {
  protected:
    NamedImages images;

    SharingTest() {
        // Analytics is reset only here, so the events a test logs stay readable until the next
        // test starts.
        kits::Analytics::shared().reset();
        kits::ShareService::shared().reset();
        ui::testing::clearShownAlerts();
        ui::Toast::reset();
    }
    ~SharingTest() override {
        kits::ShareService::shared().reset();
        ui::testing::clearShownAlerts();
        ui::Toast::reset();
    }

    void shoot(ui::testing::TestWindow& window, const std::string& name) {
        // Lets pending work finish so the image shows the settled screen.
        window.runUntilIdle();
        // Files go into a shots folder under the fixture's home directory.
        const auto path = screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }

    static std::vector<std::string> eventIds() {
        std::vector<std::string> ids;
        // Ids come out in logging order.
        for (const auto& e : kits::Analytics::shared().events()) ids.push_back(e.id);
        return ids;
    }
};

}  // namespace zvtest
