#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace ui {
class ViewController;
class Window;
}  // namespace ui
class ZVChatViewController;
class ZVCustomTabBarController;

// The application's delegate and the process's one entry into the system: it
// starts every outside client and process-wide service in one fixed order,
// builds the four-tab root, registers for pushes, routes opened links,
// presents the call screens asked for by "OpenCall", and passes the
// application's state changes on to the messaging core and the server.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
  public:
    using LaunchOptions = std::map<std::string, std::string>;
    // How long launch waits before the first screen, in seconds.
    static constexpr double kLaunchWait = 1.0;

    // The delegate stored at launch; none before.
    static std::shared_ptr<AppDelegate> delegate();

    // Observes the application's state changes from the start.
    static std::shared_ptr<AppDelegate> create();

    // The launch: a one-second wait during which the run loop (and the window
    // host) keeps turning and only the launch screen shows, then the start-up
    // list, the four tabs and the window. `launched` runs once the window is
    // shown. Returns true.
    bool didFinishLaunchingWithOptions(const LaunchOptions& options,
                                       std::function<void()> launched = {});
    void doSomethingWhenStarted(const LaunchOptions& options);
    void registerShareFramewords();
    void setupPush(const LaunchOptions& options);

    void callNotification(const foundation::Notification& notification);
    bool handleUrlScheme(const std::string& url);
    bool handleOpenURL(const std::string& url) { return handleUrlScheme(url); }
    bool openURL(const std::string& url, const std::string& sourceApplication) {
        return handleUrlScheme(url);
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token);
    void didFailToRegisterForRemoteNotifications() {}
    void didReceiveRemoteNotification(const std::map<std::string, std::string>& userInfo);

    void applicationDidEnterBackground();
    void applicationDidBecomeActive();
    // The gathered likes go out first, waited for two seconds at most.
    void applicationWillTerminate();
    void applicationWillResignActive() {}
    void applicationWillEnterForeground();
    // Portrait only.
    unsigned supportedInterfaceOrientationsForWindow() const { return 2; }

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const std::shared_ptr<ZVCustomTabBarController>& tabBarController() const {
        return tabBarController_;
    }
    // The messages screen: made and loaded with the root interface and kept
    // for the process, so that queued call messages reach the call screen
    // from launch on, whether the square has it pushed or not.
    const std::shared_ptr<ZVChatViewController>& chatViewController() const {
        return chatViewController_;
    }
    bool isAppActived() const { return isAppActived_; }
    bool isLaunched() const { return static_cast<bool>(window_); }

    // The root tab shell with its four tabs in their navigation controllers:
    // square, channel list, discovery, own home page. The square's messages
    // button opens `messages`, which the caller keeps.
    static std::shared_ptr<ZVCustomTabBarController> makeTabBarController(
        std::weak_ptr<ui::ViewController> messages = {});

    // Lets go of the stored delegate (tests).
    static void resetForTesting();

    AppDelegate() = default;

  private:
    void finishLaunching(const LaunchOptions& options);
    void showLaunchScreen();
    void buildRootInterface();
    static void resetBadge();
    void observeApplicationState();
    static void checkpointStores();

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::Window> launchWindow_;
    std::shared_ptr<ZVCustomTabBarController> tabBarController_;
    std::shared_ptr<ZVChatViewController> chatViewController_;
    bool isAppActived_ = false;
    std::vector<foundation::NotificationCenter::Token> observations_;
};
