/*
 * Drives AppDelegate through launch and its application hooks, with a local push client, a store
 * that records its observers and the fixture server. The fixture resets each shared kit and the
 * account manager. On teardown it hides every window and resets the delegate, so each test gets a
 * fresh launch. launch() calls didFinishLaunchingWithOptions and moves the test clock past
 * kLaunchWait, after which the tab bar and its four navigation stacks exist. The tests check the
 * settings given to the outside clients, notification and state hooks, database flushing on
 * background and exit, removal of stale temporary files, link routing and the call screen.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "account/AccountManager.h"
#include "app/ZVDevice.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVPreCallView.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixDatabase.h"
#include "camera/ZVRemixManager.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/crash/CrashReporter.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushInstallation.h"
#include "platform/kits/share/ShareKit.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/RawSqliteFile.h"
#include "wallet/ZVIAPHelper.h"

namespace {

// The store, noting who watches its transactions.
class RecordingStore : public kits::SandboxStore {
  public:
    // Records the observer, then forwards it so the store still delivers transactions to it.
    void addTransactionObserver(std::weak_ptr<kits::PaymentTransactionObserver> observer) override {
        observers.push_back(observer);
        kits::SandboxStore::addTransactionObserver(std::move(observer));
    }
    // Held weakly, so tests lock an entry before comparing it.
    std::vector<std::weak_ptr<kits::PaymentTransactionObserver>> observers;
};

// The fixture server stands in for every server the start-up asks.
class AppDelegateTest : public zvtest::ApiServerTest {
  protected:
    // Installs this fixture's push client and store as the shared ones, then clears the kits'
    // recorded state.
    AppDelegateTest() {
        push = std::make_shared<kits::LocalPushClient>();
        kits::PushClient::setShared(push);
        kits::PaymentQueue::setDefaultQueue(store);
        kits::ShareKit::shared().reset();
        kits::Analytics::shared().reset();
        kits::PushInstallation::current().reset();
        // Clears the device token so the token checks start from none.
        ZVDevice::sharedInstance().setCurrentDeviceToken({});
        ui::Application::shared().reset();
        AccountManager::resetSharedAccountManagerForTesting();
    }
    // Undoes the shared state the launch set up, so the next test's launch finds no visible window
    // and no delegate.
    ~AppDelegateTest() override {
        kits::PushInstallation::current().reset();
        for (auto& w : ui::Window::allWindows()) w->setHidden(true);
        AppDelegate::resetForTesting();
        ui::Application::shared().reset();
        kits::PaymentQueue::setDefaultQueue(nullptr);
    }
    // Launches and lets the one-second wait pass.
    void launch() {
        ASSERT_TRUE(app->didFinishLaunchingWithOptions({}));
        // Moving 0.01 past the wait fires the delayed launch step; runUntilIdle then runs whatever
        // that step queued.
        time.advance(AppDelegate::kLaunchWait + 0.01);
        time.runUntilIdle();
        ASSERT_TRUE(app->isLaunched());
    }

    zvtest::NamedImages images;
    std::shared_ptr<kits::LocalPushClient> push;
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    std::shared_ptr<AppDelegate> app = AppDelegate::create();
};

TEST_F(AppDelegateTest, FirstScreenComesAfterASecondWithTheTabsInOrder) {
    bool launched = false;
    ASSERT_TRUE(app->didFinishLaunchingWithOptions({}, [&] { launched = true; }));
    // Meanwhile the run loop turns and the launch screen shows.
    auto shown = ui::Application::shared().keyWindow();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isHidden());
    // Just short of the wait: not launched, and delegate() is still null, so the delegate is set
    // only when the wait ends.
    time.advance(AppDelegate::kLaunchWait - 0.01);
    EXPECT_FALSE(app->isLaunched());
    EXPECT_FALSE(AppDelegate::delegate());
    // Another 0.02 passes the wait by 0.01.
    time.advance(0.02);
    EXPECT_TRUE(launched);
    EXPECT_EQ(AppDelegate::delegate(), app);
    EXPECT_TRUE(app->isAppActived());
    // The launch screen's window is hidden and the app window becomes key.
    EXPECT_TRUE(shown->isHidden());
    EXPECT_EQ(ui::Application::shared().keyWindow(), app->window());
    EXPECT_EQ(app->window()->rootViewController(), app->tabBarController());

    std::vector<std::string> roots;
    for (const auto& tab : app->tabBarController()->viewControllers()) {
        auto nav = std::dynamic_pointer_cast<ZVBaseNavigationController>(tab);
        ASSERT_TRUE(nav);
        // Every tab's stack reports the tab bar controller as its base delegate.
        EXPECT_EQ(nav->baseDelegate(), app->tabBarController());
        roots.push_back(nav->viewControllers().front()->title());
    }
    EXPECT_EQ(roots, (std::vector<std::string>{"广场", "频道", "发现", "个人中心"}));
    EXPECT_EQ(app->tabBarController()->selectedIndex(), 0u);
}

TEST_F(AppDelegateTest, StartUpGivesTheOutsideClientsTheirSettings) {
    launch();
    // Exactly one transaction observer is registered with the store.
    ASSERT_EQ(store->observers.size(), 1u);
    // The cast picks the observer base of the helper, so both sides are the same subobject
    // address.
    EXPECT_EQ(store->observers[0].lock().get(),
              static_cast<kits::PaymentTransactionObserver*>(&ZVIAPHelper::sharedInstance()));
    EXPECT_TRUE(kits::CrashReporter::shared().isStarted());
    auto& analytics = kits::Analytics::shared();
    EXPECT_TRUE(analytics.isStarted());
    // The same key is expected for analytics here, and for sharing and push below.
    EXPECT_EQ(analytics.startOptions().appKey, "a30861aa86d2259adc22bad5");
    EXPECT_EQ(analytics.startOptions().reportPolicy, 1);
    EXPECT_EQ(analytics.startOptions().channelId, "");
    EXPECT_TRUE(analytics.encryptEnabled());

    auto& share = kits::ShareKit::shared();
    EXPECT_EQ(share.appKey(), "a30861aa86d2259adc22bad5");
    // Both share targets must be configured, each with its own id.
    ASSERT_TRUE(share.weChat());
    EXPECT_EQ(share.weChat()->appId, "wx3ad5c1b6e04f2897");
    EXPECT_EQ(share.weChat()->url, "http://www.zorvel.com");
    ASSERT_TRUE(share.qq());
    EXPECT_EQ(share.qq()->appId, "2039581746");
    EXPECT_EQ(share.weiboRedirectUrl(), "http://share.zorvel.com/sina2/callback");

    EXPECT_EQ(push->appKey(), "a30861aa86d2259adc22bad5");
    EXPECT_FALSE(push->logEnabled());
    EXPECT_FALSE(push->autoAlert());
    const auto categories = push->registeredCategories();
    // One category with two actions: accept opens the app; reject stays in the background, is
    // destructive and requires authentication.
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].identifier, "category1");
    ASSERT_EQ(categories[0].actions.size(), 2u);
    const auto& accept = categories[0].actions[0];
    const auto& reject = categories[0].actions[1];
    EXPECT_EQ(accept.identifier, "action1_identifier");
    EXPECT_EQ(accept.title, "Accept");
    EXPECT_TRUE(accept.foreground);
    EXPECT_EQ(reject.identifier, "action2_identifier");
    EXPECT_EQ(reject.title, "Reject");
    EXPECT_TRUE(!reject.foreground && reject.authenticationRequired && reject.destructive);

    // No push service answers here: the registration fails and no token is registered.
    time.runUntilIdle();
    // flush() applies pending installation updates before the token is read.
    auto& installation = kits::PushInstallation::current();
    installation.flush();
    EXPECT_TRUE(push->registeredToken().empty());
    EXPECT_EQ(installation.deviceToken(), "");
    EXPECT_EQ(ZVDevice::sharedInstance().deviceToken().value_or(""), "");

    // A token that does arrive goes to the push client, the installation and the device record.
    const std::vector<std::uint8_t> token{0xab, 0x01, 0xff};
    // The bytes {0xab, 0x01, 0xff} become the lowercase hex string "ab01ff" for the installation
    // and the device record. The push client keeps the raw bytes.
    app->didRegisterForRemoteNotificationsWithDeviceToken(token);
    installation.flush();
    EXPECT_EQ(push->registeredToken(), token);
    EXPECT_EQ(installation.deviceToken(), "ab01ff");
    EXPECT_EQ(ZVDevice::sharedInstance().deviceToken(), "ab01ff");
}

TEST_F(AppDelegateTest, OldSystemsRegisterNoNotificationCategory) {
    // With this older system version the launch registers no categories.
    setSetting("device_system_version", "7.1.2");
    launch();
    EXPECT_TRUE(push->registeredCategories().empty());
}

TEST_F(AppDelegateTest, RemoteNotificationResetsTheInstallationBadgeAndShowsTheSquare) {
    launch();
    auto& installation = kits::PushInstallation::current();
    installation.setBadge(4);
    app->didReceiveRemoteNotification({{"aps", "x"}});
    EXPECT_EQ(installation.badge(), 4);  // the icon shows no badge: nothing to reset

    // A non-zero icon badge makes the next notification reset the installation badge. The icon
    // number itself stays at 3.
    ui::Application::shared().setApplicationIconBadgeNumber(3);
    app->tabBarController()->setSelectedIndex(2);
    app->didReceiveRemoteNotification({{"aps", "y"}});
    EXPECT_EQ(installation.badge(), 0);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
    // The notification also switches the tab bar back to the first tab.
    EXPECT_EQ(app->tabBarController()->selectedIndex(), 0u);
    // Both notifications reach the push client, whether or not a reset happened.
    EXPECT_EQ(push->receivedNotifications().size(), 2u);
}

TEST_F(AppDelegateTest, StateHooksFollowTheApplicationState) {
    launch();
    auto& application = ui::Application::shared();
    application.setApplicationState(ui::ApplicationState::Background);
    EXPECT_FALSE(app->isAppActived());
    application.setApplicationIconBadgeNumber(1);
    kits::PushInstallation::current().setBadge(1);
    // Becoming active zeroes the installation badge while the icon shows one.
    application.setApplicationState(ui::ApplicationState::Active);
    EXPECT_TRUE(app->isAppActived());
    EXPECT_EQ(kits::PushInstallation::current().badge(), 0);
}

// What the main database file holds without its write-ahead log (lost or
// damaged): the first column of the query's rows.
std::vector<std::string> rowsWithoutLog(const std::string& path, const std::string& sql) {
    // Only the main file is copied, so the rows read are those already written into it, not any
    // still held in a log beside it.
    const std::string copy = path + ".alone";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    auto rows = zvtest::RawSqliteFile(copy).rows(sql);
    std::filesystem::remove(copy);
    return rows;
}

// For each way of leaving, a post and a remix draft are added. After leaving, each must already be
// in its database's main file.
TEST_F(AppDelegateTest, StoresHoldTheirRowsInTheirFilesInTheBackgroundAndAtExit) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"background",
         [] { ui::Application::shared().setApplicationState(ui::ApplicationState::Background); }},
        {"exit", [] { ui::Application::shared().terminate(); }},
    };
    launch();
    for (const auto& [name, leave] : cases) {
        // Signing in as uid 7 each round makes the per-user post database available.
        auto me = std::make_shared<UserInfo>();
        me->uid = 7;
        me->token = "tok";
        me->leancloudClientId = "lc7";
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
        auto posts = ZVPostChannelManager::sharedInstance().database();
        ASSERT_TRUE(posts && posts->databasePath()) << name;
        auto post = ZVPostModel::init();
        post->channelId = 11;
        post->content = name;
        posts->addLocalPost(post);
        auto drafts = ZVRemixManager::sharedInstance().remixDao();
        auto remix = std::make_shared<ZVRemix>();
        remix->setTitle(name);
        drafts->replaceRemixDraft(remix);

        leave();
        // The newest row must carry this case's name, proving the leave step moved it into the
        // main file.
        EXPECT_EQ(rowsWithoutLog(*posts->databasePath(),
                                 "SELECT content FROM t_post_local ORDER BY rowid DESC LIMIT 1"),
                  std::vector<std::string>{name});
        EXPECT_EQ(rowsWithoutLog(drafts->databasePath(),
                                 "SELECT title FROM t_remix_draft ORDER BY draftId DESC LIMIT 1"),
                  std::vector<std::string>{name});
        // Returns to active so the next case leaves from the active state again.
        ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    }
}

TEST_F(AppDelegateTest, StartUpRemovesTemporariesThatAKilledRunLeft) {
    const std::string mine = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    const auto home = foundation::FileManager::homeDirectory();
    // The name FileManager gives this run's own temporary beside the user file; it must survive
    // the cleanup.
    const std::string ours =
        foundation::FileManager::temporaryPathBeside(home / "Documents/User/MyUserInfo.data")
            .filename()
            .string();
    const struct {
        std::string path;
        bool kept;
    } files[] = {
        {"Documents/User/.MyUserInfo.data.tmp-999999999-3", false},  // no such process
        {"Library/Preferences/.settings.json.tmp-999999999-1", false},
        {"Documents/User/.MyUserInfo.data.tmp-999999999-5-1", false},
        {"Documents/User/" + ours, true},  // this run's write
        // A killed run with this run's pid (process 1 of a container, each time).
        {"Documents/User/.MyUserInfo.data.tmp-" + mine + "-1-7", false},
        {"Documents/User/.MyUserInfo.data.tmp-" + mine + "-7", false},
        {"Documents/User/.MyUserInfo.data.tmp-" + parent + "-4", true},  // a live run's
        {"Documents/User/.notes.tmp-999999999", true},                   // not such a name
        {"Documents/User/.notes.tmp-999999999-x-1", true},
        {"Documents/notes.tmp-999999999-2", true},
    };
    // Each file is created before launch so the start-up cleanup can find it.
    for (const auto& f : files)
        ASSERT_TRUE(foundation::FileManager::writeAtomically(home / f.path, "token"));
    launch();
    // Cleanup runs on the global queue, so it is drained before files are checked.
    foundation::DispatchQueue::global().drain();
    for (const auto& f : files)
        EXPECT_EQ(foundation::FileManager::fileExists(home / f.path), f.kept) << f.path;
}

// handleOpenURL and openURL must agree for each link. The app's own scheme is handled even with an
// unknown host, the share targets' id-based schemes are handled, and anything else is refused.
TEST_F(AppDelegateTest, LinksGoToTheRouterThenToTheShareKit) {
    launch();
    struct Case {
        const char* url;
        bool handled;
    };
    for (const Case& c :
         {Case{"zorvelapp://story?id=12", true}, Case{"zorvelapp://nothing", true},
          Case{"wx3ad5c1b6e04f2897://oauth?code=1", true}, Case{"tencent2039581746://qzapp", true},
          Case{"https://www.zorvel.com", false}, Case{"otherapp://x", false}}) {
        EXPECT_EQ(app->handleOpenURL(c.url), c.handled) << c.url;
        EXPECT_EQ(app->openURL(c.url, "com.example"), c.handled) << c.url;
    }
}

TEST_F(AppDelegateTest, OpenCallShowsTheOverlayOrTheCallScreen) {
    launch();
    // Cleared after launch so the call counts start at zero.
    kits::Analytics::shared().reset();
    auto root = app->tabBarController();
    const auto dir = home.path() / "Documents";
    std::filesystem::create_directories(dir);
    auto voice = std::make_shared<ZVEventVoiceMessage>();
    voice->resourcePath = zvtest::makeToneWav(dir / "voice.wav").string();
    voice->isStrangerMessage = true;
    auto video = std::make_shared<ZVEventVideoMessage>();
    // No file exists at this path.
    video->resourcePath = (dir / "missing.mp4").string();  // plays from its URL instead

    // The overlay first: no call event until it opens the call.
    ZVCallViewController::showVoiceCall(voice, true, nullptr, true);
    auto overlay =
        std::dynamic_pointer_cast<ZVPreCallView>(root->view()->viewWithTag(ZVPreCallView::kTag));
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->message(), voice);
    EXPECT_FALSE(root->presentedViewController());
    // While only the overlay shows, no call is counted.
    EXPECT_EQ(kits::Analytics::shared().count("Call_stranger"), 0u);

    // Nothing for no message; a voice without its file shows an error and opens nothing.
    auto missing = std::make_shared<ZVEventVoiceMessage>();
    missing->resourcePath = (dir / "gone.wav").string();
    // A null message does nothing. A voice message whose file is missing shows the error toast
    // instead of opening the call screen.
    for (const auto& m : {std::shared_ptr<ZVMessage>(), std::shared_ptr<ZVMessage>(missing)})
        ZVCallViewController::showVoiceCall(m, true, nullptr, false);
    EXPECT_FALSE(root->presentedViewController());
    auto toast = ui::Toast::currentToastView();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(ui::testing::findView(*toast, [](ui::View& v) {
        auto* label = dynamic_cast<ui::Label*>(&v);
        return label && label->text() == "出错：电话文件不存在!";
    }));
    // The missing-file voice ends with call status 0.
    EXPECT_EQ(missing->resourceCallStatus(), 0);

    // A video without its file opens; an incoming call counts its caller.
    ZVCallViewController::showVoiceCall(video, true, nullptr, false);
    auto call = std::dynamic_pointer_cast<ZVCallViewController>(root->presentedViewController());
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->isCallIn());
    EXPECT_TRUE(call->isVideo());
    EXPECT_EQ(call->callState(), ZVCallViewController::kCallStateRinging);
    // An opened call sets status 1, and the incoming video is counted under Call_idol.
    EXPECT_EQ(video->resourceCallStatus(), 1);
    EXPECT_EQ(kits::Analytics::shared().count("Call_idol"), 1u);

    // While something is presented the call is not queued: it ends as not shown.
    ZVCallViewController::showVoiceCall(voice, false, nullptr, false);
    EXPECT_EQ(root->presentedViewController(), call);
    // A call that cannot be shown because something is presented ends with status 3.
    EXPECT_EQ(voice->resourceCallStatus(), 3);
    EXPECT_EQ(kits::Analytics::shared().count("Call_stranger"), 0u);  // outgoing
    call->closeAction();
    time.advance(1);
}

}  // namespace
