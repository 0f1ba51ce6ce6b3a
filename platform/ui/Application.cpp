/*
 * Runs the shared Application. It steps through active, inactive and background states, checks URL
 * schemes, tracks the status bar and plays the keyboard's notices, all through the default
 * NotificationCenter. Window reports first-responder changes here, which starts postKeyboard. The
 * will notices go out at once and the did notices go out later from a main run-loop timer, which
 * reset cancels.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() {
    static Application app;
    return app;
}

namespace {

void post(const char* name, foundation::UserInfo info = {}) {
    foundation::NotificationCenter::defaultCenter().post(name, {}, std::move(info));
}

// Returns the text before the first colon, lower-cased. It is empty when there is no colon, when
// the colon comes first, or when a character other than a letter, digit, plus, minus or dot
// precedes it.
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void Application::setApplicationState(ApplicationState target) {
    // Steps one state at a time, posting will notices before each change and did notices after it.
    // Background to Active posts willEnterForeground and then didBecomeActive.
    while (state_ != target) {
        switch (state_) {
            case ApplicationState::Active:
                post(kApplicationWillResignActiveNotification);
                state_ = ApplicationState::Inactive;
                break;
            case ApplicationState::Inactive:
                if (target == ApplicationState::Background) {
                    state_ = ApplicationState::Background;
                    post(kApplicationDidEnterBackgroundNotification);
                } else {
                    state_ = ApplicationState::Active;
                    post(kApplicationDidBecomeActiveNotification);
                }
                break;
            case ApplicationState::Background:
                post(kApplicationWillEnterForegroundNotification);
                state_ = ApplicationState::Inactive;
                break;
        }
    }
}

void Application::terminate() {
    // Only posts; the state is unchanged.
    post(kApplicationWillTerminateNotification);
}

bool Application::canOpenURL(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    if (scheme == "http" || scheme == "https") return true;
    return std::find(schemes_.begin(), schemes_.end(), scheme) != schemes_.end();
}

bool Application::openURL(const std::string& url) {
    // Recorded before the check, so rejected URLs appear in openedURLs too.
    openedURLs_.push_back(url);
    if (!canOpenURL(url) || !urlHandler_) return false;
    return urlHandler_(url);
}

void Application::setStatusBarHidden(bool hidden, bool) {
    // The animated flag is ignored, and windows re-lay out only on a real change.
    if (statusBarHidden_ == hidden) return;
    statusBarHidden_ = hidden;
    for (auto& w : windows()) w->setNeedsLayout();
}

gfx::Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    return {0, 0, Screen::main().size().width, kStatusBarHeight};
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    return Window::allWindows();
}

gfx::Rect Application::keyboardFrame() const {
    const auto size = Screen::main().size();
    return {0, size.height - keyboardHeight_, size.width, keyboardHeight_};
}

void Application::setKeyboardHeight(double height) {
    height = std::max(0.0, height);
    if (height == keyboardHeight_) return;
    keyboardHeight_ = height;
    // keyboardVisible_ is still true, so the repeated show has the new frame as both its begin and
    // its end.
    if (keyboardVisible_) postKeyboard(true);
}

void Application::firstResponderChanged(View* oldResponder, View* newResponder) {
    const bool wasInput = dynamic_cast<TextInput*>(oldResponder) != nullptr;
    const bool isInput = dynamic_cast<TextInput*>(newResponder) != nullptr;
    // Moving between two text inputs posts show again. Hide comes only when leaving an input for a
    // non-input while the keyboard is up.
    if (isInput)
        postKeyboard(true);
    else if (wasInput && keyboardVisible_)
        postKeyboard(false);
}

void Application::postKeyboard(bool show) {
    auto& loop = foundation::RunLoop::main();
    // Cancels the pending did notices, so a superseded show or hide never reports completion.
    if (keyboardTimer_) loop.cancel(keyboardTimer_);
    keyboardTimer_ = 0;
    const gfx::Rect shown = keyboardFrame();
    // away sits one keyboard height lower, just off the bottom. With height 216 on a screen 568
    // tall, shown is at y 352 and away at 568. A visible keyboard starts from where it is.
    const gfx::Rect away = shown.offsetBy(0, keyboardHeight_);
    const gfx::Rect begin = show ? (keyboardVisible_ ? shown : away) : shown;
    const gfx::Rect end = show ? shown : away;
    keyboardVisible_ = show;
    foundation::UserInfo info{{kKeyboardFrameBeginUserInfoKey, begin},
                              {kKeyboardFrameEndUserInfoKey, end},
                              {kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration},
                              {kKeyboardAnimationCurveUserInfoKey, kKeyboardAnimationCurve}};
    post(kKeyboardWillChangeFrameNotification, info);
    post(show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, info);
    // The "did" half follows when the keyboard's slide is over.
    keyboardTimer_ = loop.scheduleAfter(kKeyboardAnimationDuration, [this, show, info] {
        keyboardTimer_ = 0;
        post(show ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, info);
        post(kKeyboardDidChangeFrameNotification, info);
    });
}

void Application::reset() {
    auto& loop = foundation::RunLoop::main();
    // Cancelled first so that no earlier did notice arrives after the reset. State is then
    // restored without posting anything.
    if (keyboardTimer_) loop.cancel(keyboardTimer_);
    keyboardTimer_ = 0;
    state_ = ApplicationState::Active;
    openedURLs_.clear();
    urlHandler_ = nullptr;
    schemes_.clear();
    idleTimerDisabled_ = false;
    badge_ = 0;
    networkIndicator_ = false;
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarHidden_ = false;
    keyWindow_.reset();
    keyboardVisible_ = false;
    keyboardHeight_ = kKeyboardHeight;
}

}  // namespace ui
