#pragma once

#include <memory>
#include <string>

#include "app/ZVDirectoryManager.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"

namespace signintest {

// The screen the sign-in flows return to.
class RootScreen : public ui::ViewController {
  public:
    RootScreen() { setTitle("根"); }
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::whiteColor()); }
};

// The sign-in screens on one navigation stack over a root screen, against
// the fixture server; the call hold as it was when the test began.
class SignInScreenTest : public accounttest::AccountTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<RootScreen> root = std::make_shared<RootScreen>();
    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(root);
    ui::testing::TestWindow window{nav};
    std::int64_t forbidAtStart = ZVMessageManager::sharedInstance().voiceForbitCount();

    SignInScreenTest() {
        ui::Toast::reset();
        ui::testing::clearShownAlerts();
        window.runUntilIdle();
    }
    ~SignInScreenTest() override {
        ui::Toast::reset();
        ui::testing::clearShownAlerts();
    }

    std::int64_t forbids() const {
        return ZVMessageManager::sharedInstance().voiceForbitCount() - forbidAtStart;
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        nav->pushViewController(screen, false);
        window.runUntilIdle();
    }
    // Taps the field (as a person starts editing it) and types.
    void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(window.tap(field));
        ASSERT_EQ(window.firstResponder(), field);
        field->setText("");
        ASSERT_TRUE(window.typeText(text));
    }
    bool shows(const std::string& text) const { return window.viewWithText(text) != nullptr; }
    // Waits (real time) for a banner with the text, the answer of a request.
    bool waitForBanner(const std::string& text) {
        return waitFor([&] { return shows(text); });
    }
    // A progress overlay hiding fades out at once, removed a little later.
    static bool overlayShown(const std::shared_ptr<ui::View>& view) {
        auto hud = ui::ProgressHUD::HUDForView(view);
        return hud && hud->alpha() > 0.01;
    }
    std::shared_ptr<ui::ViewController> top() const { return nav->topViewController(); }
    // Taps the first left (back) or right item of the top screen's bar.
    bool tapBarItem(bool left) {
        window.runUntilIdle();
        const auto& views =
            left ? nav->navigationBar()->leftItemViews() : nav->navigationBar()->rightItemViews();
        return !views.empty() && window.tap(views.front());
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
    // The sign-in archive's bytes as the next start reads them ("" when none).
    static std::string storedSignIn() {
        return foundation::FileManager::readFile(
                   ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath())
            .value_or("");
    }
    // Lets banners and animations end.
    void settleScreen() { window.advance(5); }
};

}  // namespace signintest
