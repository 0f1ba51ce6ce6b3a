/*
 * Tests for the update prompt as the user sees it. Each test clears shown alerts, opened URLs and
 * the last-shown version, then hosts a white view in a TestWindow. `answer` sets the analytics
 * update reply, runs `checkUpdate`, and returns the alert now visible, or null. The tests check
 * that a version is offered only once whatever the user pressed, and which download paths get
 * opened.
 */
#include <gtest/gtest.h>

#include "app/ZVCheckUpdate.h"
#include "app/ZVConfig.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

class ZVCheckUpdatePromptTest : public zvtest::PlatformTest {
  protected:
    ZVCheckUpdatePromptTest() {
        ui::testing::clearShownAlerts();
        ui::Application::shared().reset();
        ZVConfig::sharedConfig().setLastShowedUpdateMessageVersion(std::nullopt);
        host->view()->setBackgroundColor(gfx::Color::whiteColor());
        window = std::make_unique<ui::testing::TestWindow>(host);
    }
    // The update reply is reset so that later tests start without a pending offer.
    ~ZVCheckUpdatePromptTest() override {
        kits::Analytics::shared().setUpdateAnswer(std::nullopt);
        ui::testing::clearShownAlerts();
        ui::Application::shared().reset();
    }
    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
    std::unique_ptr<ui::testing::TestWindow> window;

    // The update log is fixed, so only the version and the download path vary between calls.
    std::shared_ptr<ui::testing::ShownAlert> answer(const std::string& version,
                                                    const std::string& path) {
        kits::Analytics::shared().setUpdateAnswer(
            kits::Analytics::Attributes{{"version", version},
                                        {"update_log", "1. 修复若干问题\n2. 更快的图片浏览"},
                                        {"path", path}});
        ZVCheckUpdate::sharedInstance().checkUpdate();
        window->runUntilIdle();
        return window->visibleAlert();
    }
};

// A version is offered once, whatever the answer; a download address is
// opened only when it is a web address.
TEST_F(ZVCheckUpdatePromptTest, EachVersionOnceAndOnlyWebAddressesOpen) {
    auto alert = answer("2.2", "https://dl.zorvel.test/2.2");
    ASSERT_TRUE(alert);
    window->advance(0.5);
    // The prompt is captured after advancing 0.5, while it is on screen.
    const auto path = zvtest::screenshotPath(home.path() / "shots", "update_prompt.png");
    ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string()));
    alert->pressButton(0);  // 取消
    window->advance(1);
    EXPECT_EQ(ZVConfig::sharedConfig().lastShowedUpdateMessageVersion(), "2.2");
    // The version was recorded even though the user cancelled, so the same answer shows no alert
    // and opens nothing.
    EXPECT_FALSE(answer("2.2", "https://dl.zorvel.test/2.2"));
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());

    // Uppercase HTTPS still opens, so the scheme test ignores case. The file scheme, the app's own
    // scheme and an empty path open nothing.
    struct Case {
        std::string version, path;
        bool opened;
    } cases[] = {{"2.3", "HTTPS://dl.zorvel.test/2.3", true},
                 {"2.4", "file:///etc/passwd", false},
                 {"2.5", "zorvelapp://user?id=1", false},
                 {"2.6", "", false}};
    for (const auto& c : cases) {
        // Resetting per case makes the count of opened URLs belong to that case alone.
        ui::Application::shared().reset();
        auto prompt = answer(c.version, c.path);
        ASSERT_TRUE(prompt) << c.version;
        // The title is a fixed prefix followed by the offered version.
        EXPECT_EQ(prompt->title, "检查到有新版本" + c.version);
        prompt->pressButton(1);  // 立即升级
        window->advance(1);
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), c.opened ? 1u : 0u) << c.path;
    }
}

}  // namespace
