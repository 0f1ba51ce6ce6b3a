/*
 * Runs the application's lifecycle. create wires five application-state notifications to member
 * handlers. didFinishLaunchingWithOptions shows a launch window; after kLaunchWait on the main run
 * loop, finishLaunching stores the shared delegate, starts the services, builds the tab root and
 * begins observing "OpenCall". Every callback holds the delegate weakly, so a released delegate
 * drops late notifications, push results and the launch timer. The stored delegate stays empty
 * until finishLaunching runs, and a mutex guards it between delegate(), resetForTesting and
 * finishLaunching.
 */
#include "app/shell/AppDelegate.h"

#include <cstdio>
#include <mutex>
#include <sstream>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "app/ZVCheckUpdate.h"
#include "app/ZVConfig.h"
#include "app/ZVDevice.h"
#include "app/ZVNetworkTool.h"
#include "app/ZVUrlScheme.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVPreCallView.h"
#include "camera/ZVRemixDatabase.h"
#include "camera/ZVRemixManager.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/screens/ZVDiscoveryViewController.h"
#include "feed/screens/ZVSquareParentViewController.h"
#include "media/ZVVoiceRecognitionManager.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVChatViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/crash/CrashReporter.h"
#include "platform/kits/feedback/FeedbackClient.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushInstallation.h"
#include "platform/kits/share/ShareKit.h"
#include "platform/kits/store/StoreKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "story/StoryManager.h"
#include "wallet/ZVIAPHelper.h"

namespace {

// Guards sharedDelegate; every read and write of it in this file takes this lock.
std::mutex delegateMutex;
std::shared_ptr<AppDelegate> sharedDelegate;

// A missing key reads as an empty text.
std::string setting(const char* key) {
    return foundation::Settings::shared().string(key, "");
}

std::string appKey() {
    return setting("analytics_app_key");
}

std::string homePageUrl() {
    return "http://" + setting("web_host");
}

// The numeric comparison of dotted version texts ("8.0" < "10.3").
int compareVersions(const std::string& a, const std::string& b) {
    // Missing pieces count as zero, so "8" equals "8.0", and each piece goes through strtol, so
    // "8a" reads as 8 and a non-numeric piece as 0. Example: "10.3" against "8.0" stops at the
    // first piece, 10 > 8, and returns 1.
    std::istringstream left(a), right(b);
    std::string x, y;
    while (true) {
        const bool hasX = static_cast<bool>(std::getline(left, x, '.'));
        const bool hasY = static_cast<bool>(std::getline(right, y, '.'));
        // Only when both texts run out together are they equal; if one ends first, its missing
        // pieces go on being compared as 0.
        if (!hasX && !hasY) return 0;
        const long vx = hasX ? std::strtol(x.c_str(), nullptr, 10) : 0;
        const long vy = hasY ? std::strtol(y.c_str(), nullptr, 10) : 0;
        if (vx != vy) return vx < vy ? -1 : 1;
    }
}

// One category with two actions: accepting brings the app to the foreground, while rejecting stays
// in the background but needs authentication and is marked destructive.
std::vector<kits::PushNotificationCategory> notificationCategories() {
    kits::PushNotificationAction accept;
    accept.identifier = "action1_identifier";
    accept.title = "Accept";
    accept.foreground = true;
    kits::PushNotificationAction reject;
    reject.identifier = "action2_identifier";
    reject.title = "Reject";
    reject.foreground = false;
    reject.authenticationRequired = true;
    reject.destructive = true;
    return {kits::PushNotificationCategory{"category1", {accept, reject}}};
}

// A null title leaves the tab item's existing title in place, whereas an empty text sets an empty
// one.
void tabItem(ui::ViewController& vc, const char* title, const char* image, const char* selected) {
    if (title) vc.tabBarItem().setTitle(title);
    vc.tabBarItem().setImage(gfx::Image::named(image));
    vc.tabBarItem().setSelectedImage(gfx::Image::named(selected));
}

}  // namespace

// Empty until finishLaunching runs, and again after resetForTesting.
std::shared_ptr<AppDelegate> AppDelegate::delegate() {
    std::lock_guard lock(delegateMutex);
    return sharedDelegate;
}

void AppDelegate::resetForTesting() {
    std::lock_guard lock(delegateMutex);
    sharedDelegate.reset();
}

std::shared_ptr<AppDelegate> AppDelegate::create() {
    // Observation starts here rather than in the constructor, because weak_from_this yields an
    // empty pointer until a shared_ptr owns the object.
    auto app = std::make_shared<AppDelegate>();
    app->observeApplicationState();
    return app;
}

void AppDelegate::observeApplicationState() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Each observer keeps only the weak pointer and the member pointer, so a notification after
    // the delegate is gone does nothing. Its token is kept in observations_ alongside the
    // delegate.
    auto hook = [&](const char* name, void (AppDelegate::*method)()) {
        observations_.push_back(center.addObserver(name, {}, [weak, method](const auto&) {
            if (auto self = weak.lock()) ((*self).*method)();
        }));
    };
    hook(ui::kApplicationDidEnterBackgroundNotification,
         &AppDelegate::applicationDidEnterBackground);
    hook(ui::kApplicationDidBecomeActiveNotification, &AppDelegate::applicationDidBecomeActive);
    hook(ui::kApplicationWillTerminateNotification, &AppDelegate::applicationWillTerminate);
    hook(ui::kApplicationWillResignActiveNotification, &AppDelegate::applicationWillResignActive);
    hook(ui::kApplicationWillEnterForegroundNotification,
         &AppDelegate::applicationWillEnterForeground);
}

bool AppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options,
                                                std::function<void()> launched) {
    // What a killed run was writing never reaches its file: drop it, off the
    // main thread (the home may hold many pictures).
    foundation::DispatchQueue::global().async([] {
        foundation::FileManager::removeStaleTemporaries(foundation::FileManager::homeDirectory());
    });
    showLaunchScreen();
    // The wait is a timer, not a sleep: the window host goes on drawing and
    // handling its events meanwhile.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // options and launched are copied into the timer; if the delegate is gone when it fires,
    // neither the start-up nor launched runs.
    foundation::RunLoop::main().scheduleAfter(kLaunchWait, [weak, options, launched] {
        auto self = weak.lock();
        if (!self) return;
        self->finishLaunching(options);
        if (launched) launched();
    });
    // Returns true at once; the real launch happens later, on the timer.
    return true;
}

void AppDelegate::showLaunchScreen() {
    // A window separate from window_, so that buildRootInterface can hide and drop it once the
    // real root is up.
    launchWindow_ = std::make_shared<ui::Window>();
    launchWindow_->setBackgroundColor(gfx::Color::whiteColor());
    auto logo = std::make_shared<ui::ImageView>(gfx::Image::named("logo_black"));
    const gfx::Rect screen = ui::Screen::main().bounds();
    logo->setCenter({screen.width() / 2, screen.height() / 2});
    launchWindow_->addSubview(logo);
    launchWindow_->makeKeyAndVisible();
}

void AppDelegate::finishLaunching(const LaunchOptions& options) {
    {
        std::lock_guard lock(delegateMutex);
        // The delegate becomes reachable through delegate() only now, after the launch wait and
        // before any service is started.
        sharedDelegate = shared_from_this();
    }
    isAppActived_ = true;
    // The payment queue gets only a weak reference to the IAP helper.
    kits::PaymentQueue::defaultQueue().addTransactionObserver(
        ZVIAPHelper::sharedInstance().weak_from_this());
    // Services are started before buildRootInterface, and "OpenCall" is observed last, after the
    // window exists.
    doSomethingWhenStarted(options);
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
    buildRootInterface();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    observations_.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
        "OpenCall", {}, [weak](const foundation::Notification& n) {
            // callNotification still checks for a window and a root before using them.
            if (auto self = weak.lock()) self->callNotification(n);
        }));
}

std::shared_ptr<ZVCustomTabBarController> AppDelegate::makeTabBarController(
    std::weak_ptr<ui::ViewController> messages) {
    auto channelList = std::make_shared<ZVBaseNavigationController>(
        std::make_shared<ZVChannelListViewController>());

    // The home tab passes a null title, so its item keeps whatever title the controller already
    // has.
    auto myHome = ZVUserHomeViewController::initForMyPersonalCenter();
    tabItem(*myHome, nullptr, "tab_mine", "tab_mine_s");
    auto home = std::make_shared<ZVBaseNavigationController>(myHome);

    auto squareRoot = std::make_shared<ZVSquareParentViewController>();
    tabItem(*squareRoot, "广场", "tab_square", "tab_square_s");
    squareRoot->setMessagesScreen(std::move(messages));
    auto square = std::make_shared<ZVBaseNavigationController>(squareRoot);

    auto discoveryRoot = std::make_shared<ZVDiscoveryViewController>();
    // The discovery tab gets an empty title and the message icons.
    tabItem(*discoveryRoot, "", "tab_message", "tab_message_s");
    auto discovery = std::make_shared<ZVBaseNavigationController>(discoveryRoot);

    auto tabs = std::make_shared<ZVCustomTabBarController>();
    // Each navigation controller reports to the shell through setBaseDelegate. The list order here
    // is also the tab order, which puts the channel list at index 1, the index gotoChannel
    // selects.
    for (const auto& nav : {square, channelList, discovery, home}) nav->setBaseDelegate(tabs);
    tabs->setViewControllers({square, channelList, discovery, home});
    return tabs;
}

void AppDelegate::buildRootInterface() {
    // The chat screen is made before the tabs, so the square gets a weak reference to it while the
    // delegate keeps the strong one.
    chatViewController_ = std::make_shared<ZVChatViewController>();
    tabBarController_ = makeTabBarController(chatViewController_);
    window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window_->setRootViewController(tabBarController_);
    window_->setBackgroundColor(gfx::Color::whiteColor());
    window_->makeKeyAndVisible();
    // The launch window is hidden only after the main window is key and visible, and is then
    // released; if it is already empty, this step is skipped.
    if (launchWindow_) {
        launchWindow_->setHidden(true);
        launchWindow_.reset();
    }
    // Loading registers it on the bus before the first call message comes.
    chatViewController_->view();
}

// Crash reporting starts first. Several lines only call a shared accessor, which fixes where in
// this order each of those services is first reached.
void AppDelegate::doSomethingWhenStarted(const LaunchOptions& options) {
    kits::CrashReporter::shared().start();
    ZVMessageManager::sharedInstance();
    resetBadge();
    auto& analytics = kits::Analytics::shared();
    // The same analytics_app_key setting also keys sharing, feedback and push below.
    analytics.start({appKey(), 1, ""});
    analytics.setAppVersion(foundation::Bundle::main().shortVersionString());
    analytics.setEncryptEnabled(true);
    ZVNetworkTool::sharedNetworkTool();
    registerShareFramewords();
    kits::FeedbackClient::shared().setAppKey(appKey());
    ZVConfig::sharedConfig();
    AccountManager::sharedAccountManager();
    ZVCheckUpdate::sharedInstance().checkUpdate();
    setupPush(options);
    StoryManager::sharedStoryManager();
    ZVVoiceRecognitionManager::registerSpeechService();
}

void AppDelegate::registerShareFramewords() {
    auto& share = kits::ShareKit::shared();
    share.registerApp(appKey());
    // WeChat and QQ both get homePageUrl, built from web_host, as their page address.
    share.connectWeChat({setting("wechat_app_id"), setting("wechat_app_secret"), homePageUrl()});
    share.connectQQ({setting("qq_app_id"), setting("qq_app_key"), homePageUrl()});
    // The Weibo callback is built from share_service_host, not from web_host.
    share.openWeiboSSO("http://" + setting("share_service_host") + "/sina2/callback");
}

void AppDelegate::setupPush(const LaunchOptions&) {
    auto& push = kits::PushClient::shared();
    push.start(appKey());
    // A missing device_system_version reads as "8.0", which passes the check below, so categories
    // are registered by default; "7.1" would register none.
    const std::string system =
        foundation::Settings::shared().string("device_system_version", "8.0");
    std::vector<kits::PushNotificationCategory> categories;
    if (compareVersions(system, "8.0") >= 0) categories = notificationCategories();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Badge, sound and alert are requested together; the token and failure callbacks run only
    // while the delegate is still alive.
    push.registerForRemoteNotifications(
        kits::PushBadge | kits::PushSound | kits::PushAlert, std::move(categories),
        [weak](const std::vector<std::uint8_t>& token) {
            if (auto self = weak.lock())
                self->didRegisterForRemoteNotificationsWithDeviceToken(token);
        },
        [weak](const foundation::Error&) {
            // A failure reaches didFailToRegisterForRemoteNotifications, which does nothing.
            if (auto self = weak.lock()) self->didFailToRegisterForRemoteNotifications();
        });
    push.setLogEnabled(false);
    push.setAutoAlert(false);
}

// The real-time messaging installation's badge follows the icon's: reset
// only while the icon shows one; the icon itself is left alone.
void AppDelegate::resetBadge() {
    if (ui::Application::shared().applicationIconBadgeNumber() == 0) return;
    auto& installation = kits::PushInstallation::current();
    installation.setBadge(0);
    installation.saveEventually();
}

void AppDelegate::callNotification(const foundation::Notification& notification) {
    const auto& info = notification.userInfo;
    auto message = info.object<ZVMessage>("message");
    const bool isCallIn = info.boolValue("isCallIn");
    // Only a weak reference to the respond delegate is passed on to the call screens.
    std::weak_ptr<ZVMessageRespondDelegate> callDelegate =
        info.object<ZVMessageRespondDelegate>("delegate");
    // Without a window or a root view controller, the notification is dropped.
    auto root = window_ ? window_->rootViewController() : nullptr;
    if (!root) return;
    // needPreCall shows the pre-call view inside the root's view instead of presenting a screen,
    // so it appears even while another screen is presented.
    if (info.boolValue("needPreCall")) {
        auto preCall = ZVPreCallView::initInView(root->view(), message, isCallIn, callDelegate);
        preCall->show();
        return;
    }
    auto call = std::make_shared<ZVCallViewController>(message, isCallIn, callDelegate);
    // A call screen is presented only when nothing else is presented over the root.
    if (root->presentedViewController()) {
        // The call is not queued: it is closed as not shown.
        ZVMessageManager::sharedInstance().setMessageVoiceProcessStatus(3, message);
        return;
    }
    root->presentViewController(call, true);
}

bool AppDelegate::handleUrlScheme(const std::string& url) {
    // The app's own scheme is tried first, and only links it rejects go to the sharing kit.
    if (ZVUrlScheme::sharedInstance().handleOpenUrl(url)) return true;
    return kits::ShareKit::shared().handleOpenURL(url);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    const std::vector<std::uint8_t>& token) {
    // The same token goes to the push client, the push installation (saved in the background) and
    // ZVDevice.
    kits::PushClient::shared().registerDeviceToken(token);
    auto& installation = kits::PushInstallation::current();
    installation.setDeviceTokenFromData(token);
    installation.saveInBackground();
    ZVDevice::sharedInstance().setCurrentDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const std::map<std::string, std::string>& userInfo) {
    // The installation's badge is reset before the push client handles the payload.
    resetBadge();
    kits::PushClient::shared().handleRemoteNotification(userInfo);
    // Every received push switches to the first tab, the square, once the tabs exist.
    if (tabBarController_) tabBarController_->setSelectedIndex(0);
}

// A store's rows sit in its write-ahead log until a checkpoint: the process
// may end in the background without another word, and a lost or damaged log
// must not take unsent posts, drafts or messages with it.
void AppDelegate::checkpointStores() {
    // The post and message databases are skipped when absent.
    if (auto posts = ZVPostChannelManager::sharedInstance().database()) posts->checkpoint();
    ZVRemixManager::sharedInstance().remixDao()->checkpoint();
    if (auto messages = ZVMessageManager::sharedInstance().database()) messages->checkpoint();
}

void AppDelegate::applicationDidEnterBackground() {
    // Marked inactive before the stores are checkpointed; the server is told the user is offline
    // last, with no callbacks.
    isAppActived_ = false;
    checkpointStores();
    ZVMessageManager::sharedInstance().onAppEnterBackground();
    AccountRequestOperator::setOnlineStatus(false, nullptr, nullptr);
}

void AppDelegate::applicationDidBecomeActive() {
    std::fputs("applicationDidBecomeActive\n", stderr);
    // Marked active again before the badge reset and the messaging core's resume; the server is
    // told the user is online last.
    isAppActived_ = true;
    resetBadge();
    ZVMessageManager::sharedInstance().onAppBecomeActive();
    AccountRequestOperator::setOnlineStatus(true, nullptr, nullptr);
}

void AppDelegate::applicationWillTerminate() {
    // Likes go out before the checkpoint and before the message store is closed.
    ZVPostModel::commitGatheredLikesAtQuit();
    checkpointStores();
    ZVMessageManager::sharedInstance().close();
}

void AppDelegate::applicationWillEnterForeground() {
    // Only logs; the foreground work happens in applicationDidBecomeActive.
    std::fputs("applicationWillEnterForeground\n", stderr);
}
