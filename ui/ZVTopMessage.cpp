/*
 * Shows short feedback in two forms: a one-second top toast built from fixed options, and result
 * banners shown through TSMessage on a chosen view controller. The banner calls start from the key
 * window's root controller. They find their host either by going one or two levels into
 * presentations or by walking down to the visible screen. They then pick the banner position from
 * whether a navigation bar is expected on that host.
 */
#include "ui/ZVTopMessage.h"

#include "messaging/ZVMessageKinds.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "ui/NSString+Helpers.h"
#include "ui/TSMessage.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr long kTypeError = 1;
constexpr long kTypeSuccess = 2;
constexpr double kResultDuration = 3;
constexpr double kShareRowDuration = 5;

// With no key window this returns null, and both banner calls then return without showing
// anything.
std::shared_ptr<ui::ViewController> keyRoot() {
    auto window = ui::Application::shared().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// The screen a person looks at: through presentations, tabs and stacks.
std::shared_ptr<ui::ViewController> visibleViewController(std::shared_ptr<ui::ViewController> vc) {
    while (vc) {
        if (auto presented = vc->presentedViewController()) {
            vc = presented;
        } else if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc)) {
            auto top = nav->visibleViewController();
            // The walk stops when the stack's visible controller is missing or is the stack
            // itself, so the loop cannot spin on one controller.
            if (!top || top == vc) return vc;
            vc = top;
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(vc)) {
            auto selected = tabs->selectedViewController();
            if (!selected) return vc;
            vc = selected;
        } else {
            return vc;
        }
    }
    return vc;
}

}  // namespace

ui::ToastOptions ZVTopMessage::toastOptions(const std::string& text, long type) {
    ui::ToastOptions o;
    o.text = text;
    o.kind = ui::ToastOptions::Kind::NavigationBar;
    o.underStatusBar = false;
    o.inAnimation = ui::ToastOptions::AnimationType::Linear;
    o.outAnimation = ui::ToastOptions::AnimationType::Linear;
    o.inDirection = ui::ToastOptions::Direction::Top;
    o.outDirection = ui::ToastOptions::Direction::Top;
    o.presentation = ui::ToastOptions::Presentation::Cover;
    o.backgroundColor = colorWithHexColorString("3c474d", 1);
    o.font = gfx::Font::systemFont(14);
    o.textColor = gfx::Color::whiteColor();
    o.textAlignment = gfx::TextAlignment::Left;
    o.timeInterval = 1;
    o.animateInDuration = 0.1;
    o.animateOutDuration = 0.1;
    // Any type other than 1 or 2 shows the toast with no icon.
    if (type == kTypeError) o.image = gfx::Image::named("account_tips_warning");
    if (type == kTypeSuccess) o.image = gfx::Image::named("account_tips_ok");
    return o;
}

void ZVTopMessage::showTopMessage(const std::optional<std::string>& text, long type) {
    showTopMessage(text, type, [] {});
}

void ZVTopMessage::showTopMessage(const std::optional<std::string>& text, long type,
                                  std::function<void()> completionBlock) {
    // The check runs before the dereference, so an absent text never reaches *text.
    if (isNull(text)) return;
    ui::Toast::show(toastOptions(*text, type), std::move(completionBlock));
}

void ZVTopMessage::showPublishSuccessMessage(const std::shared_ptr<ZVMessage>& message, long type) {
    auto root = keyRoot();
    if (!root) return;
    std::shared_ptr<ui::ViewController> host = root;
    long position = TSMessageNotificationPositionTopPlus44;
    auto presented = root->presentedViewController();
    // A presented navigation controller is treated as no presentation, and the root stays the
    // host. Any other presented screen hosts the banner, or the screen it presents in turn does,
    // and the overlay position replaces the top-plus-44 one.
    if (presented && !std::dynamic_pointer_cast<ui::NavigationController>(presented)) {
        host =
            presented->presentedViewController() ? presented->presentedViewController() : presented;
        position = TSMessageNotificationPositionNavBarOverlay;
    }
    std::string title;
    gfx::ImagePtr image;
    long bannerType;
    double duration;
    if (type == kTypeSuccess) {
        title = "发布成功";
        image = gfx::Image::named("tips_finish");
        // Voice and video event messages get the share-row banner, shown for 5 seconds instead of
        // 3.
        const bool shareRow = dynamic_cast<ZVEventVoiceMessage*>(message.get()) ||
                              dynamic_cast<ZVEventVideoMessage*>(message.get());
        bannerType = shareRow ? TSMessageNotificationTypeResultShare
                              : TSMessageNotificationTypeResultSuccess;
        duration = shareRow ? kShareRowDuration : kResultDuration;
    } else {
        title = "发送失败";
        image = gfx::Image::named("tips_failure");
        bannerType = TSMessageNotificationTypeResultFailure;
        duration = kResultDuration;
    }
    TSMessage::showNotificationInViewController(host, title, std::nullopt, image, bannerType,
                                                duration, {}, std::nullopt, {}, position, true,
                                                message);
}

void ZVTopMessage::showTopMessageNew(const std::optional<std::string>& text, long type) {
    auto host = visibleViewController(keyRoot());
    if (!host) return;
    // A host inside a navigation controller gets the top-plus-44 position; a host without one gets
    // the overlay position.
    const long position = host->navigationController() ? TSMessageNotificationPositionTopPlus44
                                                       : TSMessageNotificationPositionNavBarOverlay;
    const bool success = type == kTypeSuccess;
    // Unlike the toast, this call passes the text on without checking it.
    TSMessage::showNotificationInViewController(
        host, text, std::nullopt, gfx::Image::named(success ? "tips_finish" : "tips_failure"),
        success ? TSMessageNotificationTypeResultSuccess : TSMessageNotificationTypeResultFailure,
        kResultDuration, {}, std::nullopt, {}, position, true);
}
