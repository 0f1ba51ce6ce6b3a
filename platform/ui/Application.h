#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"

namespace ui {

class View;
class Window;

enum class ApplicationState { Active, Inactive, Background };

// Notifications posted through foundation::NotificationCenter::defaultCenter().
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "ui.applicationDidBecomeActive";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "ui.applicationWillResignActive";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "ui.applicationDidEnterBackground";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "ui.applicationWillEnterForeground";
inline constexpr const char* kApplicationWillTerminateNotification = "ui.applicationWillTerminate";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "ui.applicationDidChangeStatusBarOrientation";

inline constexpr const char* kKeyboardWillShowNotification = "ui.keyboardWillShow";
inline constexpr const char* kKeyboardDidShowNotification = "ui.keyboardDidShow";
inline constexpr const char* kKeyboardWillHideNotification = "ui.keyboardWillHide";
inline constexpr const char* kKeyboardDidHideNotification = "ui.keyboardDidHide";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "ui.keyboardWillChangeFrame";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "ui.keyboardDidChangeFrame";
// User info of the keyboard notifications: frames (gfx::Rect, screen
// coordinates), the animation's duration (double, seconds) and curve (int).
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "frameBegin";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "frameEnd";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "animationDuration";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "animationCurve";

// The running application: its state, URL opening, the icon badge, the
// status bar and the keyboard.
class Application : public Responder {
  public:
    static Application& shared();

    static constexpr double kKeyboardHeight = 216;
    static constexpr double kKeyboardAnimationDuration = 0.25;
    static constexpr int kKeyboardAnimationCurve = 7;
    static constexpr double kStatusBarHeight = 20;

    ApplicationState applicationState() const { return state_; }
    // Moves to the state (through inactive, as the platform does) and posts
    // the notifications of each step.
    void setApplicationState(ApplicationState state);
    void terminate();

    // URLs: every open is recorded; a handler (the window host's) decides.
    // Without a handler nothing opens and openURL answers false.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setURLHandler(std::function<bool(const std::string& url)> handler) {
        urlHandler_ = std::move(handler);
    }
    // Schemes canOpenURL answers yes for besides http and https.
    void setOpenableSchemes(std::vector<std::string> schemes) { schemes_ = std::move(schemes); }

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool on) { idleTimerDisabled_ = on; }
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n; }
    bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
    void setNetworkActivityIndicatorVisible(bool on) { networkIndicator_ = on; }

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false) { statusBarStyle_ = s; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // (0, 0, screen width, 20), or empty while hidden.
    gfx::Rect statusBarFrame() const;

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    std::vector<std::shared_ptr<Window>> windows() const;

    bool isKeyboardVisible() const { return keyboardVisible_; }
    // The keyboard's rectangle at the bottom of the screen, kKeyboardHeight
    // tall unless set otherwise.
    gfx::Rect keyboardFrame() const;
    // A desktop window types with the computer's keyboard and draws none:
    // its host sets 0, so the keyboard notices still come, with an empty
    // frame at the screen's bottom, and nothing makes room for a keyboard.
    // A keyboard already up is told again with its new frame.
    double keyboardHeight() const { return keyboardHeight_; }
    void setKeyboardHeight(double height);

    // Back to a fresh state (tests).
    void reset();

  private:
    friend class Window;
    Application() = default;
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }
    void firstResponderChanged(View* oldResponder, View* newResponder);
    void postKeyboard(bool show);

    ApplicationState state_ = ApplicationState::Active;
    std::vector<std::string> openedURLs_;
    std::function<bool(const std::string&)> urlHandler_;
    std::vector<std::string> schemes_;
    bool idleTimerDisabled_ = false;
    long badge_ = 0;
    bool networkIndicator_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    std::weak_ptr<Window> keyWindow_;
    bool keyboardVisible_ = false;
    double keyboardHeight_ = kKeyboardHeight;
    foundation::RunLoop::TimerId keyboardTimer_ = 0;
};

}  // namespace ui
