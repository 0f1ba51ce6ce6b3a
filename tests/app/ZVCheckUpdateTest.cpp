/*
 * Tests for the update check without rendering. A reply carrying a version shows one alert with
 * two buttons and records the version. The second button opens the download path. Replies without
 * a version, and enterprise builds, show nothing.
 */
#include <gtest/gtest.h>

#include "app/ZVCheckUpdate.h"
#include "app/ZVConfig.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {

class CheckUpdateTest : public zvtest::PlatformTest {
  protected:
    CheckUpdateTest() {
        ui::testing::clearShownAlerts();
        ui::Application::shared().reset();
        ZVConfig::sharedConfig().setLastShowedUpdateMessageVersion(std::nullopt);
    }
    ~CheckUpdateTest() override {
        kits::Analytics::shared().setUpdateAnswer(std::nullopt);
        ui::testing::clearShownAlerts();
        ui::Application::shared().reset();
    }
    // The window only hosts alerts; its view controller is never inspected.
    ui::testing::TestWindow window{std::make_shared<ui::ViewController>()};
};

TEST_F(CheckUpdateTest, OffersEachNewVersionOnce) {
    kits::Analytics::shared().setUpdateAnswer(kits::Analytics::Attributes{
        {"version", "2.1"}, {"update_log", "修复问题"}, {"path", "https://dl.zorvel.com/2.1"}});
    auto& check = ZVCheckUpdate::sharedInstance();
    check.checkUpdate();
    window.runUntilIdle();
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "检查到有新版本2.1");
    EXPECT_EQ(alert->message, "修复问题");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "立即升级"}));
    // The version is recorded as soon as the alert appears, before any button is pressed.
    EXPECT_EQ(ZVConfig::sharedConfig().lastShowedUpdateMessageVersion(), "2.1");
    alert->pressButton(1);
    window.advance(1);
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{"https://dl.zorvel.com/2.1"}));

    check.checkUpdate();
    window.runUntilIdle();
    // `shownAlerts` counts every alert since it was cleared, so 1 means the repeated check added
    // none.
    EXPECT_EQ(ui::testing::shownAlerts().size(), 1u);
}

// `appUpdate` without a version shows nothing. With the enterprise flag on, even a reply with a
// version is ignored.
TEST_F(CheckUpdateTest, AnswerWithoutAVersionAndEnterpriseBuildsShowNothing) {
    auto& check = ZVCheckUpdate::sharedInstance();
    check.appUpdate({{"update_log", "x"}});
    ZVConfig::sharedConfig().setIsEnterprise(true);
    kits::Analytics::shared().setUpdateAnswer(kits::Analytics::Attributes{{"version", "3.0"}});
    check.checkUpdate();
    window.runUntilIdle();
    // The flag is reset before the expectation so that a failure here does not leave other tests
    // in enterprise mode.
    ZVConfig::sharedConfig().setIsEnterprise(false);
    EXPECT_TRUE(ui::testing::shownAlerts().empty());
}

}  // namespace
