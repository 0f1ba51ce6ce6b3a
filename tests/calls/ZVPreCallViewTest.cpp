// The pre-call strip as the shell shows it on "OpenCall" with a pre-call.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVLocalStorage.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "calls/ZVPreCallView.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushInstallation.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/calls/CallScreenTestSupport.h"

namespace {

using State = ZVCallViewController::CallState;

class ZVPreCallViewTest : public zvtest::ApiServerTest {
  protected:
    // Launches the whole shell the way the app does: a local push client and a sandbox payment
    // queue are installed first, and the clock is moved just past the launch wait so the launch
    // work runs. Only then is the tab bar controller taken as root. The voice message points at a
    // fresh tone file under Documents.
    ZVPreCallViewTest() {
        kits::PushClient::setShared(std::make_shared<kits::LocalPushClient>());
        kits::PaymentQueue::setDefaultQueue(store);
        ui::Application::shared().reset();
        EXPECT_TRUE(app->didFinishLaunchingWithOptions({}));
        time.advance(AppDelegate::kLaunchWait + 0.01);
        time.runUntilIdle();
        root = app->tabBarController();
        // The shell's root in a window the test can touch.
        driver.emplace(root);
        const auto dir = home.path() / "Documents";
        std::filesystem::create_directories(dir);
        voice = std::make_shared<ZVEventVoiceMessage>();
        voice->resourcePath = zvtest::makeToneWav(dir / "voice.wav").string();
        voice->senderUid = 42;
    }
    ~ZVPreCallViewTest() override {
        // Teardown undoes the constructor's global state, because push, payment, window and
        // application singletons are shared beyond this fixture.
        if (root && root->presentedViewController()) root->dismissViewController(false);
        time.runUntilIdle();
        // The messaging core outlives the test: let a silence started here run out.
        if (ZVMessageManager::sharedInstance().isVoiceNotDisturb()) {
            // 601 s outlasts the ten-minute silence that a drag past the top starts.
            time.advance(601);
            ZVMessageManager::sharedInstance().isVoiceNotDisturb();
        }
        kits::PushInstallation::current().reset();
        for (auto& w : ui::Window::allWindows()) w->setHidden(true);
        AppDelegate::resetForTesting();
        ui::Application::shared().reset();
        kits::PaymentQueue::setDefaultQueue(nullptr);
    }

    std::shared_ptr<ZVPreCallView> openStrip() {
        // Shows the strip for the fixture's voice message with owner as delegate; the result is
        // null when nothing with the strip's tag is in the root view, and the tests assert on
        // that.
        ZVCallViewController::showVoiceCall(voice, true, owner, true);
        return std::dynamic_pointer_cast<ZVPreCallView>(
            root->view()->viewWithTag(ZVPreCallView::kTag));
    }
    // A drag of the strip's button by dy over the seconds, in window points.
    void drag(ZVPreCallView& strip, double dy, double seconds = 0.3) {
        // Converting to a null view gives window coordinates, which is what the test window's drag
        // takes; the drag moves straight up or down from the button's centre.
        const gfx::Point from = strip.buttonPreCall()->convertPointToView(
            strip.buttonPreCall()->bounds().center(), nullptr);
        driver->drag(from, {from.x, from.y + dy}, seconds);
    }
    std::shared_ptr<ZVCallViewController> callScreen() const {
        // Null when nothing is presented or when the presented controller is not a call screen.
        return std::dynamic_pointer_cast<ZVCallViewController>(root->presentedViewController());
    }

    zvtest::NamedImages images;
    // Members are initialised in declaration order before the constructor body runs, so store and
    // app already exist when launch starts.
    std::shared_ptr<kits::SandboxStore> store = std::make_shared<kits::SandboxStore>();
    std::shared_ptr<AppDelegate> app = AppDelegate::create();
    std::shared_ptr<ZVCustomTabBarController> root;
    std::optional<ui::testing::TestWindow> driver;
    std::shared_ptr<zvtest::CallOwner> owner = std::make_shared<zvtest::CallOwner>();
    std::shared_ptr<ZVEventVoiceMessage> voice;
};

TEST_F(ZVPreCallViewTest, CountsDownThenOpensTheCallForTheSameMessage) {
    auto strip = openStrip();
    ASSERT_TRUE(strip);
    const gfx::Rect host = root->view()->frame();
    // The strip is 70 by 210 points, with its right edge 22 points in from the host's (92 - 70)
    // and its bottom edge 74 points up (284 - 210). The button fills its bottom 70 points.
    EXPECT_EQ(strip->frame(), (gfx::Rect{host.width() - 92, host.height() - 284, 70, 210}));
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->superview(), root->view());
    EXPECT_EQ(strip->buttonPreCall()->frame(), (gfx::Rect{0, 140, 70, 70}));
    EXPECT_TRUE(strip->imageViewRotation()->layer()->animationForKey("360"));
    EXPECT_EQ(strip->labelCountDown()->text(), "10");
    std::vector<std::string> shown;
    // Each second lowers the label by one, from 10 down to 0, and no call screen appears before
    // the last tick.
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_FALSE(callScreen()) << tick;
        time.advance(1);
        shown.push_back(strip->labelCountDown()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // At 0 the strip removes itself at once, but the call screen appears only after pending work
    // runs.
    EXPECT_FALSE(strip->superview());
    EXPECT_FALSE(root->view()->viewWithTag(ZVPreCallView::kTag));
    time.runUntilIdle();
    auto call = callScreen();
    ASSERT_TRUE(call);
    // The call opened is for the same message, as an incoming call, with the owner passed to
    // showVoiceCall as its delegate.
    EXPECT_EQ(call->message(), voice);
    EXPECT_TRUE(call->isCallIn());
    EXPECT_EQ(call->delegate(), owner);
}

TEST_F(ZVPreCallViewTest, ADragSnapsBackOrSilencesCallsAtTheTop) {
    auto& messages = ZVMessageManager::sharedInstance();
    struct Case {
        const char* name;
        double dy;
        bool silenced;
    } cases[] = {
        // Silenced first: the call screen of the other case takes the shell's view along.
        {"dragged past the top", -400, true},
        {"released below the top", -60, false},
    };
    for (const auto& c : cases) {
        auto strip = openStrip();
        ASSERT_TRUE(strip) << c.name;
        // Two seconds in, the label reads 8 when the drag starts.
        time.advance(2);
        drag(*strip, c.dy);
        if (c.silenced) {
            // Past the top, the strip is gone and silence starts; ten seconds later no call has
            // opened, and 600 seconds after that the silence is over.
            EXPECT_FALSE(strip->superview()) << c.name;
            EXPECT_TRUE(messages.isVoiceNotDisturb()) << c.name;
            time.advance(10);
            EXPECT_FALSE(callScreen()) << c.name;
            time.advance(600);
            EXPECT_FALSE(messages.isVoiceNotDisturb()) << c.name << ": ten minutes";
            continue;
        }
        EXPECT_TRUE(strip->superview()) << c.name;
        time.advance(ZVPreCallView::kSnapBack);
        // Released below the top, the button springs back to its centre in the strip: 140 + 70 / 2
        // = 175.
        EXPECT_EQ(strip->buttonPreCall()->center().y, 175) << c.name;
        EXPECT_EQ(strip->labelCountDown()->text(), "8") << c.name << ": the countdown went on";
        EXPECT_FALSE(messages.isVoiceNotDisturb()) << c.name;
        // 2 s plus the snap-back plus 8 s takes the countdown past 10, so the call screen opens;
        // it is dismissed before the next case.
        time.advance(8);
        EXPECT_TRUE(callScreen()) << c.name;
        root->dismissViewController(false);
        time.runUntilIdle();
    }
}

TEST_F(ZVPreCallViewTest, TheSilencedCallEndsAsClosedEarly) {
    auto& messages = ZVMessageManager::sharedInstance();
    // The messaging core's current call, shown with a pre-call.
    messages.recallMessage(voice, true, {});
    time.runUntilIdle();
    ASSERT_EQ(messages.currentCallMessage(), voice);
    auto strip =
        std::dynamic_pointer_cast<ZVPreCallView>(root->view()->viewWithTag(ZVPreCallView::kTag));
    ASSERT_TRUE(strip);
    drag(*strip, -400);
    // Silencing leaves status 3 and clears the core's current call, where a countdown that runs
    // out leaves status 1.
    EXPECT_EQ(voice->resourceCallStatus(), 3);
    EXPECT_FALSE(messages.currentCallMessage());
}

TEST_F(ZVPreCallViewTest, AfterTheFirstDragTheTipShowsOnlyWhileTheButtonIsHeld) {
    const auto pullUp = gfx::Image::named("precall_pullup");
    const auto dropDown = gfx::Image::named("precall_dropdown");
    EXPECT_FALSE(ZVLocalStorage::isHiddenPreCallTip());
    auto strip = openStrip();
    // On first use the tip is shown with the drop-down image.
    EXPECT_FALSE(strip->viewTipReject()->isHidden());
    EXPECT_EQ(strip->imageViewDirect()->image(), dropDown);
    drag(*strip, -40);
    time.advance(ZVPreCallView::kSnapBack);
    // One drag stores that the tip was seen, and the second strip below starts from that stored
    // flag.
    EXPECT_TRUE(ZVLocalStorage::isHiddenPreCallTip());
    EXPECT_TRUE(strip->viewTipReject()->isHidden());
    // The first strip is put away and whatever the root presents is dismissed before a second
    // strip opens.
    strip->hiddenView(false);
    time.runUntilIdle();
    root->dismissViewController(false);
    time.runUntilIdle();

    strip = openStrip();
    EXPECT_TRUE(strip->viewTipReject()->isHidden());
    EXPECT_EQ(strip->imageViewDirect()->image(), pullUp);
    // With the flag stored, the tip and the drop-down image come back only between touch-down and
    // touch-up on the button.
    strip->buttonPreCall()->sendActionsForControlEvents(ui::ControlEvents::TouchDown);
    EXPECT_FALSE(strip->viewTipReject()->isHidden());
    EXPECT_EQ(strip->imageViewDirect()->image(), dropDown);
    strip->buttonPreCall()->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    EXPECT_TRUE(strip->viewTipReject()->isHidden());
    EXPECT_EQ(strip->imageViewDirect()->image(), pullUp);
}

// The strip ends once: a drag that outlives the countdown changes nothing.
TEST_F(ZVPreCallViewTest, TheCountdownEndingMidDragOpensTheCallAndTheDragsEndIsIgnored) {
    auto& messages = ZVMessageManager::sharedInstance();
    auto strip = openStrip();
    // Eight seconds in, a 3 s drag is still moving when the countdown reaches 0, two seconds into
    // the drag.
    time.advance(8);
    drag(*strip, -400, 3);
    EXPECT_FALSE(strip->superview());
    // The drag ends far past the top, yet no silence starts, because the countdown had already
    // ended the strip.
    EXPECT_FALSE(messages.isVoiceNotDisturb());
    time.runUntilIdle();
    auto call = callScreen();
    ASSERT_TRUE(call);
    // The call opens ringing with status 1, the value a silenced call does not get.
    EXPECT_EQ(call->callState(), State::kCallStateRinging);
    EXPECT_EQ(voice->resourceCallStatus(), 1);
}

// The call belongs to the user signed in when the strip came up: once that
// user is signed out (from the menu, or by the server refusing the token,
// with or without the next user signing in at once) the strip goes, and when
// its ten seconds are up no call screen opens and no silence starts.
TEST_F(ZVPreCallViewTest, AFormerUsersStripGoesWithoutACall) {
    auto& account = AccountManager::sharedAccountManager();
    auto signIn = [&](long long uid) {
        auto me = std::make_shared<UserInfo>();
        me->uid = uid;
        me->token = "tok" + std::to_string(uid);
        account.updateCurrentUserForLogin(me);
    };
    struct Case {
        const char* name;
        std::function<void()> signOut;
        bool nextUserAtOnce;
    };
    const Case cases[] = {
        {"signed out", [&] { account.logout(nullptr, nullptr); }, false},
        {"token refused",
         [&] {
             // The refused-token reply is served only once.
             server.once("POST", "/account/getUserInfoByToken",
                         zvtest::FixtureReply::json(R"({"status":-1003,"message":"token失效"})"));
             account.getUserInfoByToken(nullptr, nullptr);
             // An ASSERT inside a lambda returns only from the lambda, so a timeout here is
             // reported but the case still runs the checks that follow.
             ASSERT_TRUE(time.waitFor([&] { return !account.isLogined(); }));
         },
         false},
        {"signed out, the next user in the same turn",
         [&] {
             account.logout(nullptr, nullptr);
             // The next user signs in within the same turn, before pending work runs; the strip
             // must still go.
             signIn(43);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed in as user 7 and ends signed out, so no case sees another case's
        // user.
        signIn(7);
        time.runUntilIdle();
        auto strip = openStrip();
        ASSERT_TRUE(strip);
        time.advance(3);
        c.signOut();
        // Only the third case has someone signed in right after signOut.
        EXPECT_EQ(account.isLogined(), c.nextUserAtOnce);
        time.runUntilIdle();
        EXPECT_FALSE(strip->superview());
        // Advancing a whole countdown from here covers the part left after the 3 s already spent.
        time.advance(ZVPreCallView::kCountdown);
        EXPECT_FALSE(callScreen());
        EXPECT_FALSE(ZVMessageManager::sharedInstance().isVoiceNotDisturb());
        account.logout(nullptr, nullptr);
        time.runUntilIdle();
    }
}

TEST_F(ZVPreCallViewTest, Screenshots) {
    const auto shots = home.path() / "shots";
    auto strip = openStrip();
    // At 3.3 s in, the first-use tip is still showing for the shot.
    time.advance(3.3);
    ASSERT_TRUE(ui::testing::screenshot(driver->window(),
                                        zvtest::screenshotPath(shots, "precall_tip.png").string()));
    // With the flag stored, the next strip opens without its tip, as the tip test shows.
    ZVLocalStorage::hiddenPreCallTip();
    strip->hiddenView(true);
    strip = openStrip();
    time.advance(1.6);
    ASSERT_TRUE(ui::testing::screenshot(
        driver->window(), zvtest::screenshotPath(shots, "precall_no_tip.png").string()));
}

}  // namespace
