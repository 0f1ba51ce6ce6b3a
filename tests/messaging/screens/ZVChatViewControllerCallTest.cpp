// The messages screen as the application hosts it: made at launch, never
// shown, and still the one that turns queued calls into the call screen.
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVPreCallView.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/screens/ZVChatViewController.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushInstallation.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "settings/LoginViewController.h"
#include "settings/RegisterForUserInfoViewController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

using msgtest::json;

// Fixture that launches the app without putting it in a test window, with a local push client and
// a sandbox payment queue installed. The messages screen it makes at launch is never shown.
class ZVChatViewControllerCallTest : public msgtest::ManagerTest {
  protected:
    ZVChatViewControllerCallTest() {
        kits::PushClient::setShared(std::make_shared<kits::LocalPushClient>());
        kits::PaymentQueue::setDefaultQueue(store);
        ui::Application::shared().reset();
        // Launching in the constructor means each test starts with the tab bar controller and the
        // messages screen already built.
        launch();
    }
    void launch() {
        ASSERT_TRUE(app->didFinishLaunchingWithOptions({}));
        // Moves the clock just past the launch wait, so the timed part of launch has run before
        // isLaunched() is checked.
        time.advance(AppDelegate::kLaunchWait + 0.01);
        settle();
        ASSERT_TRUE(app->isLaunched());
    }
    // Clears the push installation, hides every window and resets the app delegate, application
    // and payment queue. These are shared, so the next test would otherwise start from this one's
    // state.
    ~ZVChatViewControllerCallTest() override {
        kits::PushInstallation::current().reset();
        for (auto& w : ui::Window::allWindows()) w->setHidden(true);
        AppDelegate::resetForTesting();
        ui::Application::shared().reset();
        kits::PaymentQueue::setDefaultQueue(nullptr);
    }
    // Returns null if the selected tab is not a navigation controller.
    std::shared_ptr<ui::NavigationController> selectedTab() {
        return std::dynamic_pointer_cast<ui::NavigationController>(
            app->tabBarController()->selectedViewController());
    }

    zvtest::NamedImages images;
    std::shared_ptr<kits::SandboxStore> store = std::make_shared<kits::SandboxStore>();
    std::shared_ptr<AppDelegate> app = AppDelegate::create();
};

// The messages screen is loaded but never visible. It must still turn an incoming video call into
// the pre-call overlay, and a direct showVoiceCall into the call screen.
TEST_F(ZVChatViewControllerCallTest, AQueuedCallReachesTheCallScreenThoughTheListIsUnseen) {
    auto messages = app->chatViewController();
    ASSERT_TRUE(messages && messages->isViewLoaded());
    EXPECT_FALSE(messages->isVisible());
    // Records every "OpenCall" notification posted while the test runs.
    zvtest::NotificationLog calls("OpenCall");

    // A video call from another user comes through the event stream and rings
    // with the pre-call overlay over the tabs.
    json call = chat("v1", 700, 9, static_cast<long long>(time.now() * 1000));
    call["resourceType"] = 3;
    call["resourceUrl"] = "http://video.zorvel.invalid/v1.mp4";
    deliver(json::array({call}), [&] { return !calls.received.empty(); });
    // On failure, the manager's log is printed to show what happened to the delivered message.
    ASSERT_EQ(calls.received.size(), 1u) << testing::PrintToString(manager->log);
    const auto& info = calls.received[0].userInfo;
    EXPECT_TRUE(info.boolValue("isCallIn"));
    EXPECT_TRUE(info.boolValue("needPreCall"));
    auto root = app->tabBarController();
    // The overlay is found by its tag on the tab bar's view, because the messages screen is not on
    // screen.
    auto overlay =
        std::dynamic_pointer_cast<ZVPreCallView>(root->view()->viewWithTag(ZVPreCallView::kTag));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(*overlay->message()->messageId, "v1");

    // Without the overlay the call screen itself is presented.
    auto direct = core().messageModelToObject(*ZVMessageModel::initWithDictionary(call));
    messages->showVoiceCall(direct, false, false);
    auto screen = std::dynamic_pointer_cast<ZVCallViewController>(root->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->message(), direct);
    EXPECT_EQ(screen->delegate().get(), static_cast<ZVMessageRespondDelegate*>(messages.get()));
}

// With another tab selected, a sign-in with an incomplete profile pushes the profile step onto
// that tab and not onto the unseen messages stack.
TEST_F(ZVChatViewControllerCallTest, WhileUnseenTheProfileStepAndSignOutGoToTheTabs) {
    auto chatNav = app->chatNavigationController();
    app->tabBarController()->setSelectedIndex(1);
    const auto before = selectedTab()->viewControllers().size();

    // A sign-in whose profile is incomplete.
    server.once("POST", "/login",
                zvtest::FixtureReply::json(msgtest::okReply(
                    {{"accountInfo", {{"uid", msgtest::kMyUid}, {"status", 0}}},
                     {"tokenInfo", {{"token", msgtest::kMyToken}, {"tokenExpireTime", 3600}}},
                     {"leancloudClientId", msgtest::kMessageUserId}})));
    bool signedIn = false;
    // The reply's account status is 0, and the test expects that to lead to the profile step.
    AccountManager::sharedAccountManager().loginWithMobile(
        13800000000LL, "cipher", [&](auto) { signedIn = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return signedIn; }));
    settle();
    app->window()->layoutIfNeeded();
    ASSERT_EQ(selectedTab()->viewControllers().size(), before + 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<RegisterForUserInfoViewController>(
        selectedTab()->topViewController()));
    EXPECT_EQ(chatNav->viewControllers().size(), 1u);

    // A sign-out while unseen empties the unseen stack and shows the first tab.
    chatNav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    settle();
    EXPECT_EQ(chatNav->viewControllers().size(), 1u);
    EXPECT_EQ(app->tabBarController()->selectedIndex(), 0u);
}

}  // namespace
