#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "ui/TSMessageView.h"

class ZVMessage;

// Optional layout hooks of the banner queue.
class TSMessageViewProtocol {
  public:
    virtual ~TSMessageViewProtocol() = default;
    // Added to a banner's resting y; none when the hook does not answer.
    virtual std::optional<double> messageLocationOfMessageView(TSMessageView& messageView) {
        return std::nullopt;
    }
    virtual void customizeMessageView(TSMessageView& messageView) {}
};

// The process-wide banner queue: keeps the banners waiting, shows exactly one
// at a time below the status or navigation bar, removes it after its
// duration or when dismissed, then shows the next. Main thread only.
class TSMessage {
  public:
    using Callback = std::function<void()>;

    static TSMessage& sharedMessage();

    static void showNotificationWithTitle(const std::optional<std::string>& title, long type);
    static void showNotificationWithTitle(const std::optional<std::string>& title,
                                          const std::optional<std::string>& subtitle, long type);
    static void showNotificationInViewController(
        const std::shared_ptr<ui::ViewController>& viewController,
        const std::optional<std::string>& title, const std::optional<std::string>& subtitle,
        long type, double duration = TSMessageNotificationDurationAutomatic,
        bool canBeDismissedByUser = true);
    static void showNotificationInViewController(
        const std::shared_ptr<ui::ViewController>& viewController,
        const std::optional<std::string>& title, const std::optional<std::string>& subtitle,
        gfx::ImagePtr image, long type, double duration, Callback callback,
        const std::optional<std::string>& buttonTitle, Callback buttonCallback, long position,
        bool canBeDismissedByUser, std::shared_ptr<ZVMessage> shareMessage = nullptr);
    // Queues the banner unless one with the same title and subtitle waits already.
    static void prepareNotificationToBeShown(const std::shared_ptr<TSMessageView>& messageView);

    // True when a banner was queued at the call. The banner on screen fades
    // out; one still sliding in fades out as soon as it is fully displayed.
    static bool dismissActiveNotification(Callback completion = {});
    static bool isNotificationActive();
    static const std::vector<std::shared_ptr<TSMessageView>>& queuedMessages();

    static void setDefaultViewController(const std::shared_ptr<ui::ViewController>& controller);
    // The stored host, else the key window's root screen.
    static std::shared_ptr<ui::ViewController> defaultViewController();
    static void setDelegate(std::weak_ptr<TSMessageViewProtocol> delegate);
    static void addCustomDesignFromFileWithName(const std::string& fileName);
    static bool isNavigationBarInNavigationControllerHidden(ui::NavigationController& navigation);
    static bool iOS7StyleEnabled();

    void fadeInCurrentNotification();
    void fadeOutNotification(const std::shared_ptr<TSMessageView>& messageView,
                             Callback animationFinished = {});

    // Back to an empty queue with nothing on screen (tests).
    static void reset();

  private:
    TSMessage() = default;
    void cancelScheduledFadeOut(const TSMessageView* messageView);
    void fadeInFinished(const std::shared_ptr<TSMessageView>& messageView);

    std::weak_ptr<TSMessageViewProtocol> delegate_;
    std::vector<std::shared_ptr<TSMessageView>> messages_;
    std::map<const TSMessageView*, foundation::RunLoop::TimerId> fadeOutTimers_;
    bool active_ = false;
    std::weak_ptr<ui::ViewController> defaultViewController_;
};
