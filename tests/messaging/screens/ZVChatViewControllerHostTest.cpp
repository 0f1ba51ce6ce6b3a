// The messages screen as the application hosts it: made at launch, pushed
// over the square by the square's messages button, and all along the one
// screen that turns queued calls into the call screen.
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "app/ZVLocalStorage.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVPreCallView.h"
#include "feed/screens/ZVSquareParentViewController.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/screens/ZVChatViewController.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVMessagesEntryButton.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushInstallation.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Window.h"
#include "settings/LoginViewController.h"
#include "settings/RegisterForUserInfoViewController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/messaging/screens/PublishedEventsTestSupport.h"

namespace {

using msgtest::json;

// The launched app in a window, its user signed in and the messaging core
// open on the fixture's event stream.
class ZVChatViewControllerHostTest : public eventstest::EventScreensTest {
  protected:
    // Skips the new-user guide, marks the user as not new and answers both square grid requests
    // with empty pages. The app then launches into a test window.
    ZVChatViewControllerHostTest() {
        kits::PushClient::setShared(std::make_shared<kits::LocalPushClient>());
        kits::PaymentQueue::setDefaultQueue(store);
        ui::Application::shared().reset();
        ZVLocalStorage::hiddenNewUserGuide();
        // The guide after a call is not what these tests look at.
        ZVConfig::sharedConfig().setIsOldPerson(true);
        // Both grids get an empty page with no more items, so the square settles without waiting
        // on the network.
        for (const char* grid : {"/square/2/posts", "/square/4/posts"})
            server.on("POST", grid,
                      zvtest::FixtureReply::json(
                          msgtest::okReply({{"list", json::array()}, {"hasMore", false}})));
        launch();
    }
    void launch() {
        ASSERT_TRUE(app->didFinishLaunchingWithOptions({}));
        time.advance(AppDelegate::kLaunchWait + 0.01);
        settle();
        ASSERT_TRUE(app->isLaunched());
        // The window wraps the tab bar controller, so taps and visibility checks go through the
        // real view tree.
        window = std::make_unique<ui::testing::TestWindow>(app->tabBarController());
        pump(1);
    }
    // Dismisses any presented screen and settles before the window is dropped, so nothing
    // presented outlives the app. It restores the shared flag set in the constructor.
    ~ZVChatViewControllerHostTest() override {
        auto root = app->tabBarController();
        if (root && root->presentedViewController()) root->dismissViewController(false);
        settle();
        window.reset();
        kits::PushInstallation::current().reset();
        for (auto& w : ui::Window::allWindows()) w->setHidden(true);
        AppDelegate::resetForTesting();
        ui::Application::shared().reset();
        kits::PaymentQueue::setDefaultQueue(nullptr);
        ZVConfig::sharedConfig().setIsOldPerson(false);
    }

    std::shared_ptr<ZVChatViewController> messages() const { return app->chatViewController(); }
    // Uses at(), so an index past the tab count throws rather than reading out of range.
    std::shared_ptr<ui::NavigationController> tab(std::size_t index) const {
        return std::dynamic_pointer_cast<ui::NavigationController>(
            app->tabBarController()->viewControllers().at(index));
    }
    // The square is the root of the first tab's stack.
    std::shared_ptr<ZVSquareParentViewController> square() const {
        return std::dynamic_pointer_cast<ZVSquareParentViewController>(
            tab(0)->viewControllers().front());
    }
    // What the messages button's badge shows; empty while it is hidden.
    std::string badge() const {
        // Reads the badge from the button's view, and gives an empty string while the badge is
        // hidden, so a hidden badge and a blank value compare the same.
        auto b = ui::ButtonBadge::of(*square()->messagesButton());
        return b && b->isShown() ? b->value() : "";
    }
    bool footerShown() const {
        return ui::testing::isVisible(*app->tabBarController()->footerView());
    }
    void openMessages() {
        ASSERT_TRUE(window->tap(square()->messagesButton()));
        pump(1);
    }
    void back() {
        ASSERT_TRUE(window->tap(tab(0)->navigationBar()->backButtonView()));
        pump(1);
    }
    // The row of the conversation in the messages list.
    std::shared_ptr<ZVChatContainerTableViewCell> rowOf(long long conversationId) {
        // Scans the list for a conversation with this id. Its index is used as the row in section
        // 0. Returns null if there is no match, or if the cell at that row is not a container
        // cell.
        const auto& rows = messages()->containerArray();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* c = std::get_if<std::shared_ptr<ZVMessageContainerConversation>>(&rows[i]);
            if (c && *c && (*c)->conversationId == conversationId)
                return std::dynamic_pointer_cast<ZVChatContainerTableViewCell>(
                    messages()->messageTableView()->cellForRowAtIndexPath(
                        ui::IndexPath::forRow(static_cast<long>(i), 0)));
        }
        return nullptr;
    }
    static std::shared_ptr<UserInfo> signedInUser() {
        // Copies the signed-in user's record, so the value stays usable after logout and can be
        // passed back in to sign in again.
        return std::make_shared<UserInfo>(*AccountManager::sharedAccountManager().myInfo());
    }
    long long nowMs() const { return static_cast<long long>(time.now() * 1000); }

    std::shared_ptr<kits::SandboxStore> store = std::make_shared<kits::SandboxStore>();
    std::shared_ptr<AppDelegate> app = AppDelegate::create();
};

// Five unread messages across two conversations show "5" on the square's button. Opening
// conversation 900 reads its 2, which leaves "3". Going back twice restores the tab footer, and
// signing out and back in hides and then restores the count.
TEST_F(ZVChatViewControllerHostTest, TheSquaresMessagesButtonCountsUnreadAndLeadsThereAndBack) {
    EXPECT_EQ(badge(), "");
    // Two conversations, with 2 and 3 unread messages.
    const long long t = nowMs();
    // Conversation 900 gets 2 messages and 901 gets 3, with timestamps 1 ms apart. Delivery waits
    // until the core counts all five as new.
    deliver(
        json::array({chat("a1", 900, 9, t), chat("a2", 900, 9, t + 1), chat("b1", 901, 10, t + 2),
                     chat("b2", 901, 10, t + 3), chat("b3", 901, 10, t + 4)}),
        [] { return core().getMessageContainerTotalNewCount() == 5; });
    pump();
    EXPECT_EQ(badge(), "5");
    EXPECT_TRUE(footerShown());
    shoot("messages-1-square.png");

    openMessages();
    EXPECT_EQ(window->visibleViewController(), messages());
    // The messages screen is pushed onto the square's stack, so the stack holds 2 and the footer
    // hides.
    EXPECT_EQ(tab(0)->viewControllers().size(), 2u);
    EXPECT_FALSE(footerShown());
    EXPECT_EQ(messages()->messageTableView()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(rowOf(900) && rowOf(901));
    // The back arrow on the left; the notifications and people search on the right.
    const auto& bar = tab(0)->navigationBar();
    EXPECT_TRUE(bar->backButtonView());
    EXPECT_TRUE(bar->leftItemViews().empty());
    ASSERT_EQ(bar->rightItemViews().size(), 2u);
    // Of the two right bar items, the first must be the messages screen's notification button.
    EXPECT_EQ(bar->rightItemViews()[0], messages()->notificationButton());
    shoot("messages-2-list.png");

    ASSERT_TRUE(window->tap(rowOf(900)));
    pump(1);
    auto talk =
        std::dynamic_pointer_cast<ZVConversationViewController>(tab(0)->topViewController());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->containerConversation()->conversationId, 900);
    // Opening conversation 900 marks its 2 messages read, so the badge drops from 5 to 3.
    ASSERT_TRUE(waitFor([&] { return badge() == "3"; })) << badge();
    shoot("messages-3-conversation.png");

    back();
    EXPECT_EQ(window->visibleViewController(), messages());
    EXPECT_FALSE(footerShown());
    back();
    EXPECT_EQ(window->visibleViewController(), square());
    EXPECT_EQ(tab(0)->viewControllers().size(), 1u);
    EXPECT_TRUE(footerShown());
    EXPECT_EQ(badge(), "3");
    shoot("messages-4-back.png");

    // The count is the signed-in user's: none once signed out, the user's own
    // again at the next sign-in.
    const auto me = signedInUser();
    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    pump();
    EXPECT_EQ(badge(), "");
    // Signing the same user in again must bring back that user's count of 3.
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    ASSERT_TRUE(waitFor([&] { return badge() == "3"; })) << badge();
}

// Each case signs out in a different way and expects the login screen on top of tab 0's stack. The
// messages screen stays under it only when it was opened after the sign-out.
TEST_F(ZVChatViewControllerHostTest, SignedOutTheMessagesScreenShowsTheLoginScreen) {
    // The square's own sign-out rule runs first: unseen under the login
    // screen, the messages screen leaves its stack with the rest.
    struct Case {
        const char* name;
        std::function<void()> signOut;
        bool messagesUnder;
    };
    const Case cases[] = {
        {"signed out while it shows",
         [&] {
             openMessages();
             AccountManager::sharedAccountManager().logout(nullptr, nullptr);
         },
         false},
        {"signed out unheard, then the button",
         [&] {
             // Sets the logout status without opening the messages screen. The messages button is
             // then tapped while signed out.
             AccountManager::sharedAccountManager().setLogoutStatus(false);
             openMessages();
         },
         true},
    };
    const auto me = signedInUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.signOut();
        pump(1);
        const auto stack = tab(0)->viewControllers();
        // Signing out while the messages screen shows gives [square, login]. Opening it after the
        // sign-out gives [square, messages, login].
        ASSERT_EQ(stack.size(), c.messagesUnder ? 3u : 2u);
        EXPECT_EQ(stack[1] == messages(), c.messagesUnder);
        auto login = std::dynamic_pointer_cast<LoginViewController>(stack.back());
        ASSERT_TRUE(login);
        EXPECT_EQ(window->visibleViewController(), login);
        EXPECT_TRUE(login->hidesBottomBarWhenPushed());
        // The login screen is what shows: neither the square nor the list
        // stays over it.
        EXPECT_TRUE(ui::testing::isVisible(*login->view()));
        EXPECT_FALSE(square()->view()->window());
        EXPECT_FALSE(messages()->view()->window());
        EXPECT_FALSE(footerShown());
        // Signs in again and pops to the square, so the next case starts from the same state.
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
        tab(0)->popToRootViewController(false);
        pump(1);
    }
}

TEST_F(ZVChatViewControllerHostTest, ACallMessageOpensTheCallScreenOnceWhereverTheListIs) {
    // Runs once with the messages screen off screen and once with it pushed. The call must be
    // handled the same way in both.
    for (const bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "messages pushed" : "messages not pushed");
        if (pushed) openMessages();
        EXPECT_EQ(messages()->isVisible(), pushed);
        zvtest::NotificationLog calls("OpenCall");

        // A video call from another user comes through the event stream and
        // rings with the pre-call overlay over the tabs.
        const std::string id = pushed ? "v2" : "v1";
        json call = chat(id, 700, 9, nowMs());
        call["resourceType"] = 3;
        call["resourceUrl"] = "http://video.zorvel.invalid/" + id + ".mp4";
        deliver(json::array({call}), [&] { return !calls.received.empty(); });
        pump();
        ASSERT_EQ(calls.received.size(), 1u) << testing::PrintToString(manager->log);
        const auto& info = calls.received[0].userInfo;
        EXPECT_TRUE(info.boolValue("isCallIn"));
        EXPECT_TRUE(info.boolValue("needPreCall"));
        // The notification carries the messages screen as the call's respond delegate, even when
        // that screen is not shown.
        EXPECT_EQ(info.object<ZVMessageRespondDelegate>("delegate").get(),
                  static_cast<ZVMessageRespondDelegate*>(messages().get()));
        auto root = app->tabBarController();
        auto overlays = window->findViews<ZVPreCallView>();
        // There must be exactly one overlay in the window, for this call.
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(*overlays[0]->message()->messageId, id);

        // The countdown ends in the one call screen.
        time.advance(ZVPreCallView::kCountdown);
        pump();
        std::vector<bool> preCalls;
        for (const auto& n : calls.received)
            preCalls.push_back(n.userInfo.boolValue("needPreCall"));
        EXPECT_EQ(preCalls, (std::vector<bool>{true, false}));
        auto screen =
            std::dynamic_pointer_cast<ZVCallViewController>(root->presentedViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(*screen->message()->messageId, id);
        EXPECT_FALSE(screen->presentedViewController());
        // Rejecting the call dismisses the call screen, so the next pass starts with nothing
        // presented.
        screen->rejectAction();
        pump(1);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(ZVChatViewControllerHostTest, WhileUnseenTheProfileStepAndSignOutGoToTheTabs) {
    // Tab 1 is selected and the messages screen is not shown. A sign-in with an incomplete profile
    // must push the profile step onto tab 1 and leave tab 0 at its root.
    app->tabBarController()->setSelectedIndex(1);
    pump();
    const auto before = tab(1)->viewControllers().size();

    // A sign-in whose profile is incomplete.
    server.once("POST", "/login",
                zvtest::FixtureReply::json(msgtest::okReply(
                    {{"accountInfo", {{"uid", msgtest::kMyUid}, {"status", 0}}},
                     {"tokenInfo", {{"token", msgtest::kMyToken}, {"tokenExpireTime", 3600}}},
                     {"leancloudClientId", msgtest::kMessageUserId}})));
    bool signedIn = false;
    AccountManager::sharedAccountManager().loginWithMobile(
        13800000000LL, "cipher", [&](auto) { signedIn = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return signedIn; }));
    pump(1);
    ASSERT_EQ(tab(1)->viewControllers().size(), before + 1);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RegisterForUserInfoViewController>(tab(1)->topViewController()));
    EXPECT_EQ(tab(0)->viewControllers().size(), 1u);

    // A sign-out while the messages screen is covered on the square's stack
    // and another tab shows: the stack returns to the square, which shows.
    tab(1)->popToRootViewController(false);
    app->tabBarController()->setSelectedIndex(0);
    pump();
    openMessages();
    tab(0)->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
    app->tabBarController()->setSelectedIndex(1);
    pump();
    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    pump(1);
    // The sign-out selects tab 0 again. Its stack is cut back to the square with the login screen
    // on top, which drops both the messages screen and the plain screen.
    EXPECT_EQ(app->tabBarController()->selectedIndex(), 0u);
    const auto stack = tab(0)->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], square());
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(stack[1]));
}

}  // namespace
