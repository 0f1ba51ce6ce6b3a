/*
 * Queues banner views and shows one at a time. Each request builds a TSMessageView and appends it
 * unless a queued banner has the same title and subtitle. The front banner slides in under the
 * navigation bar or the status bar. A timer per banner, unless it is endless, fades it out; the
 * fade-out drops it from the queue, clears the active flag and starts the next. A dismissal
 * requested while a banner is still sliding in is parked on the banner and run from
 * fadeInFinished.
 */
#include "ui/TSMessage.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

// Automatic duration: 0.3 s animation + 1.5 s display + 0.04 s per point of height.
constexpr double kAutomaticBase = 1.8;
// For example, a 60-point banner stays 1.8 + 0.04 × 60 = 4.2 seconds.
constexpr double kAutomaticPerPoint = 0.04;
constexpr double kFlatFadeInDuration = 0.4;
constexpr double kFadeInDuration = 0.3;
constexpr double kFadeOutDuration = 0.3;
constexpr double kSpringDamping = 0.8;
// The extra drop for the TopPlus44 position.
constexpr double kTopPlus44 = 44;

// The system version the flat style is compared against; the app runs on 8.0 and later.
constexpr const char* kSystemVersion = "8.0";

// Numeric comparison of dotted versions ("10.0" is above "7.0").
int compareVersions(const std::string& a, const std::string& b) {
    // Compares field by field, and a missing field counts as 0, so "8" equals "8.0" and "8.0"
    // against "7.0" gives 1.
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') x = x * 10 + (a[i++] - '0');
        while (j < b.size() && b[j] != '.') y = y * 10 + (b[j++] - '0');
        if (x != y) return x < y ? -1 : 1;
        // Steps past the dot; past the end, the loop condition stops it.
        ++i;
        ++j;
    }
    return 0;
}

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a == b;
}

// Banners whose fade-out is under way: a second request for one is ignored,
// so it cannot take another banner out of the queue.
std::set<const TSMessageView*>& fadingOut() {
    static std::set<const TSMessageView*> banners;
    return banners;
}

}  // namespace

TSMessage& TSMessage::sharedMessage() {
    // Never freed, so it stays valid until the process exits.
    static TSMessage* instance = new TSMessage();
    return *instance;
}

// ---- Showing

void TSMessage::showNotificationWithTitle(const std::optional<std::string>& title, long type) {
    // Same as the call below, with no subtitle.
    showNotificationWithTitle(title, std::nullopt, type);
}

void TSMessage::showNotificationWithTitle(const std::optional<std::string>& title,
                                          const std::optional<std::string>& subtitle, long type) {
    // Uses the stored default controller, or the key window's root when none is stored.
    showNotificationInViewController(defaultViewController(), title, subtitle, type);
}

void TSMessage::showNotificationInViewController(
    const std::shared_ptr<ui::ViewController>& viewController,
    const std::optional<std::string>& title, const std::optional<std::string>& subtitle, long type,
    double duration, bool canBeDismissedByUser) {
    // Top position, with no image, callbacks or button.
    showNotificationInViewController(viewController, title, subtitle, nullptr, type, duration, {},
                                     std::nullopt, {}, TSMessageNotificationPositionTop,
                                     canBeDismissedByUser);
}

void TSMessage::showNotificationInViewController(
    const std::shared_ptr<ui::ViewController>& viewController,
    const std::optional<std::string>& title, const std::optional<std::string>& subtitle,
    gfx::ImagePtr image, long type, double duration, Callback callback,
    const std::optional<std::string>& buttonTitle, Callback buttonCallback, long position,
    bool canBeDismissedByUser, std::shared_ptr<ZVMessage> shareMessage) {
    // With no host, the request is dropped, not queued.
    if (!viewController) return;  // no screen to show it on
    prepareNotificationToBeShown(std::make_shared<TSMessageView>(
        title, subtitle, std::move(image), type, duration, viewController, std::move(callback),
        buttonTitle, std::move(buttonCallback), position, canBeDismissedByUser,
        std::move(shareMessage)));
}

void TSMessage::prepareNotificationToBeShown(const std::shared_ptr<TSMessageView>& messageView) {
    if (!messageView) return;
    auto& queue = sharedMessage();
    // Duplicates are judged by text alone, against every queued banner, including the one on
    // screen; an absent title equals another absent title.
    for (auto& queued : queue.messages_)
        if (sameText(queued->title(), messageView->title()) &&
            sameText(queued->subtitle(), messageView->subtitle()))
            return;
    queue.messages_.push_back(messageView);
    // When a banner is already showing, this one starts after that one's fade-out.
    if (!queue.active_) queue.fadeInCurrentNotification();
}

void TSMessage::fadeInCurrentNotification() {
    if (messages_.empty()) return;
    active_ = true;
    auto banner = messages_.front();
    auto host = banner->viewController();
    // A banner whose host has gone is discarded and the next is tried, recursing through
    // consecutive dead hosts.
    if (!host) {
        // Its screen has gone: nothing to show it on.
        messages_.erase(messages_.begin());
        active_ = false;
        fadeInCurrentNotification();
        return;
    }
    const bool flat = iOS7StyleEnabled();
    const long position = banner->messagePosition();
    double offset = 0;
    // Adds the status bar's short side, i.e. its height in either orientation; skipped for the
    // nav-bar overlay position.
    auto addStatusBar = [&] {
        if (position == TSMessageNotificationPositionNavBarOverlay) return;
        const gfx::Rect bar = ui::Application::shared().statusBarFrame();
        offset += std::min(bar.width(), bar.height());
    };

    // The navigation stack is the host itself or the host's parent.
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(host);
    if (!stack)
        stack = std::dynamic_pointer_cast<ui::NavigationController>(host->parentViewController());
    if (stack) {
        bool underStatusBar = !stack->viewControllers().empty() &&
                              stack->viewControllers().front()->wantsFullScreenLayout();
        // For a stack with no parent, a visible bar means the banner also sits under the status
        // bar.
        if (!underStatusBar && !stack->parentViewController())
            underStatusBar = !isNavigationBarInNavigationControllerHidden(*stack);
        const bool barShown = !isNavigationBarInNavigationControllerHidden(*stack);
        if (barShown && position != TSMessageNotificationPositionNavBarOverlay) {
            auto& bar = stack->navigationBar();
            // Inserted below the bar so it slides out from behind it; the offset becomes the bar's
            // height, and the status bar may add to it below.
            stack->view()->insertSubviewBelow(banner, bar.get());
            offset = bar->frame().height();
        } else {
            host->view()->addSubview(banner);
        }
        if (flat || underStatusBar) addStatusBar();
    } else {
        host->view()->addSubview(banner);
        if (flat) addStatusBar();
    }

    // For example, at Top with a 44-point bar, a 20-point status bar and a 60-point banner, the
    // center rests at 64 + 30 = 94 when the location is 0, or 138 for TopPlus44.
    const double half = banner->frame().height() / 2;
    double location = 0;
    auto delegate = delegate_.lock();
    if (delegate) location = delegate->messageLocationOfMessageView(*banner).value_or(0);
    gfx::Point rest{banner->center().x, 0};
    if (position == TSMessageNotificationPositionTopPlus44) {
        rest.y = location + offset + half + kTopPlus44;
    } else if (position == TSMessageNotificationPositionBottom) {
        // At the bottom, the banner's lower edge rests on the host's bottom, raised 44 points when
        // the navigation toolbar is shown.
        rest.y = host->view()->bounds().height() - half;
        auto nav = host->navigationController();
        if (nav && !nav->isToolbarHidden()) rest.y -= 44;
    } else {
        rest.y = location + offset + half;
    }
    if (delegate) delegate->customizeMessageView(*banner);

    const unsigned options = ui::AnimationOptions::CurveEaseInOut |
                             ui::AnimationOptions::BeginFromCurrentState |
                             ui::AnimationOptions::AllowUserInteraction;
    auto changes = [banner, rest, flat] {
        banner->setCenter(rest);
        // The older style also fades to 0.95; the flat style only slides, with a spring.
        if (!flat) banner->setAlpha(0.95);
    };
    // Goes through the singleton, which may have changed by the time the animation ends.
    auto finished = [banner](bool) { sharedMessage().fadeInFinished(banner); };
    if (flat)
        ui::View::animate(kFlatFadeInDuration, 0, kSpringDamping, 0, options, changes, finished);
    else
        ui::View::animate(kFadeInDuration, 0, options, changes, finished);

    // Automatic duration is resolved only now, from the banner's final height.
    if (banner->duration() == TSMessageNotificationDurationAutomatic)
        banner->setDuration(kAutomaticBase + kAutomaticPerPoint * banner->frame().height());
    if (banner->duration() != TSMessageNotificationDurationEndless) {
        std::weak_ptr<TSMessageView> weak = banner;
        // Timers are keyed by banner so an early fade-out can cancel them; the weak capture keeps
        // a removed banner from being revived.
        fadeOutTimers_[banner.get()] =
            foundation::RunLoop::main().scheduleAfter(banner->duration(), [weak] {
                if (auto b = weak.lock()) sharedMessage().fadeOutNotification(b);
            });
    }
}

void TSMessage::fadeInFinished(const std::shared_ptr<TSMessageView>& messageView) {
    // A fade-out that began during the slide-in wins: the banner is not marked displayed.
    if (fadingOut().count(messageView.get())) return;
    messageView->setMessageIsFullyDisplayed(true);
    // Runs a dismissal that was parked while the banner slid in.
    if (auto pending = messageView->takePendingDismissal())
        fadeOutNotification(messageView, std::move(*pending));
}

// ---- Hiding

void TSMessage::cancelScheduledFadeOut(const TSMessageView* messageView) {
    auto it = fadeOutTimers_.find(messageView);
    if (it == fadeOutTimers_.end()) return;
    foundation::RunLoop::main().cancel(it->second);
    fadeOutTimers_.erase(it);
}

void TSMessage::fadeOutNotification(const std::shared_ptr<TSMessageView>& messageView,
                                    Callback animationFinished) {
    // The insert fails when this banner is already fading, so a second request is ignored.
    if (!messageView || !fadingOut().insert(messageView.get()).second) return;
    messageView->setMessageIsFullyDisplayed(false);
    // Stops the scheduled timer from firing on a banner that is already leaving.
    cancelScheduledFadeOut(messageView.get());

    const double half = messageView->frame().height() / 2;
    auto host = messageView->viewController();
    // With the host gone or unloaded, the height counts as 0, so a bottom banner moves to y =
    // half.
    const double hostHeight = host && host->isViewLoaded() ? host->view()->bounds().height() : 0;
    // For example, a 60-point top banner ends centred at -30, just above the top edge.
    const gfx::Point target{messageView->center().x,
                            messageView->messagePosition() == TSMessageNotificationPositionBottom
                                ? hostHeight + half
                                : -half};
    const bool flat = iOS7StyleEnabled();
    ui::View::animate(
        kFadeOutDuration,
        [messageView, target, flat] {
            messageView->setCenter(target);
            if (!flat) messageView->setAlpha(0);
        },
        [messageView, animationFinished = std::move(animationFinished)](bool) {
            auto& queue = sharedMessage();
            fadingOut().erase(messageView.get());
            messageView->removeFromSuperview();
            auto& q = queue.messages_;
            // Usually the banner is at the front; otherwise it is removed from wherever it sits.
            if (!q.empty() && q.front() == messageView)
                q.erase(q.begin());
            else
                std::erase(q, messageView);
            queue.active_ = false;
            // The next banner starts before the caller's completion runs.
            if (!q.empty()) queue.fadeInCurrentNotification();
            if (animationFinished) animationFinished();
        });
}

bool TSMessage::dismissActiveNotification(Callback completion) {
    // True means a dismissal was scheduled, not that one happened: the work runs later on the main
    // queue, against whichever banner is at the front then.
    if (sharedMessage().messages_.empty()) return false;
    foundation::DispatchQueue::main().async([completion = std::move(completion)] {
        auto& queue = sharedMessage();
        if (queue.messages_.empty()) return;
        auto current = queue.messages_.front();
        // A fully displayed banner fades now; one still sliding in gets the completion parked;
        // otherwise nothing happens and the completion is never called.
        if (current->messageIsFullyDisplayed())
            queue.fadeOutNotification(current, completion);
        else if (queue.active_)
            // Still sliding in: it leaves as soon as it is fully displayed.
            current->setPendingDismissal(completion);
    });
    return true;
}

// ---- State and settings

bool TSMessage::isNotificationActive() {
    return sharedMessage().active_;
}

const std::vector<std::shared_ptr<TSMessageView>>& TSMessage::queuedMessages() {
    return sharedMessage().messages_;
}

void TSMessage::setDefaultViewController(const std::shared_ptr<ui::ViewController>& controller) {
    sharedMessage().defaultViewController_ = controller;
}

std::shared_ptr<ui::ViewController> TSMessage::defaultViewController() {
    // Stored weakly; once it is released, the key window's root is used.
    if (auto stored = sharedMessage().defaultViewController_.lock()) return stored;
    auto window = ui::Application::shared().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

void TSMessage::setDelegate(std::weak_ptr<TSMessageViewProtocol> delegate) {
    sharedMessage().delegate_ = std::move(delegate);
}

void TSMessage::addCustomDesignFromFileWithName(const std::string& fileName) {
    TSMessageView::addNotificationDesignFromFile(fileName);
}

bool TSMessage::isNavigationBarInNavigationControllerHidden(ui::NavigationController& navigation) {
    return navigation.isNavigationBarHidden() || navigation.navigationBar()->isHidden();
}

bool TSMessage::iOS7StyleEnabled() {
    // Computed once; with the fixed "8.0" against "7.0" the result is 1, so the flat style is
    // always enabled.
    static const bool enabled = compareVersions(kSystemVersion, "7.0") >= 0;
    return enabled;
}

void TSMessage::reset() {
    auto& queue = sharedMessage();
    // Timers are cancelled before the map is cleared so that none fires afterwards.
    for (auto& [banner, timer] : queue.fadeOutTimers_) foundation::RunLoop::main().cancel(timer);
    queue.fadeOutTimers_.clear();
    // Banners leave at once, without animation, and no callbacks run.
    for (auto& banner : queue.messages_) banner->removeFromSuperview();
    queue.messages_.clear();
    queue.active_ = false;
    queue.delegate_.reset();
    queue.defaultViewController_.reset();
    fadingOut().clear();
}
