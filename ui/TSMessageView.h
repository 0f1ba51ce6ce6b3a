#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"

class ZVMessage;

// Banner types: the styled ones come from the design table, the result
// banners (above 3) have a layout of their own.
enum TSMessageNotificationType : long {
    TSMessageNotificationTypeMessage = 0,
    TSMessageNotificationTypeWarning = 1,
    TSMessageNotificationTypeError = 2,
    TSMessageNotificationTypeSuccess = 3,
    TSMessageNotificationTypeResultSuccess = 4,
    TSMessageNotificationTypeResultShare = 5,
    TSMessageNotificationTypeResultFailure = 6,
};

enum TSMessageNotificationPosition : long {
    TSMessageNotificationPositionTop = 0,
    TSMessageNotificationPositionNavBarOverlay = 1,
    TSMessageNotificationPositionBottom = 2,
    TSMessageNotificationPositionTopPlus44 = 3,
};

// Seconds a banner stays: 0 worked out when shown, -1 until dismissed.
inline constexpr double TSMessageNotificationDurationAutomatic = 0;
inline constexpr double TSMessageNotificationDurationEndless = -1;

// What the share row hands to the share panel for one tapped target.
struct TSMessageShareRequest {
    std::string title;
    std::string content;
    std::string url;
    long shareType = 0;
};

// The view of one banner of the banner queue; it also carries the queue's
// per-banner state. Every dismissal goes through the queue (fadeMeOut).
class TSMessageView : public ui::View, public ui::GestureRecognizerDelegate {
  public:
    using Callback = std::function<void()>;
    static constexpr double kResultBannerHeight = 57;

    // Share-row buttons carry the share types of the share panel.
    static constexpr int kShareTagMoments = 1;
    static constexpr int kShareTagWeChat = 2;
    static constexpr int kShareTagQZone = 4;

    TSMessageView(std::optional<std::string> title, std::optional<std::string> subtitle,
                  gfx::ImagePtr image, long type, double duration,
                  const std::shared_ptr<ui::ViewController>& viewController, Callback callback,
                  std::optional<std::string> buttonTitle, Callback buttonCallback, long position,
                  bool canBeDismissedByUser, std::shared_ptr<ZVMessage> shareMessage);

    // The design table of the styled types, loaded on first use from the
    // bundle's "TSMessagesDefaultDesign.json".
    static const nlohmann::json& notificationDesign();
    // Merges the top-level entries of a bundle JSON file of that name, when it exists.
    static void addNotificationDesignFromFile(const std::string& fileName);

    double padding() const;
    double updateHeightOfMessageView();
    void layoutSubviews() override;
    void fadeMeOut();
    void buttonTapped(ui::Control& sender);
    void handleTap(ui::GestureRecognizer& recognizer);
    void share(ui::Control& sender);
    // The title, text and link the share row sends for a share type.
    static TSMessageShareRequest shareRequest(const std::shared_ptr<ZVMessage>& message,
                                              long shareType);
    static gfx::ImagePtr bundledImageNamed(const std::string& name);
    void updateCurrentIcon();
    void didMoveToWindow() override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                             const ui::Touch& touch) override;

    long notificationType() const { return notificationType_; }
    bool messageIsFullyDisplayed() const { return messageIsFullyDisplayed_; }
    void setMessageIsFullyDisplayed(bool on) { messageIsFullyDisplayed_ = on; }
    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& subtitle() const { return subtitle_; }
    std::shared_ptr<ui::ViewController> viewController() const { return viewController_.lock(); }
    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    long messagePosition() const { return messagePosition_; }
    const std::optional<std::string>& buttonTitle() const { return buttonTitle_; }
    const std::shared_ptr<ZVMessage>& message() const { return message_; }

    void setTitleFont(const gfx::Font& font);
    void setTitleTextColor(const gfx::Color& color);
    void setContentFont(const gfx::Font& font);
    void setContentTextColor(const gfx::Color& color);
    void setMessageIcon(gfx::ImagePtr icon);
    void setErrorIcon(gfx::ImagePtr icon);
    void setSuccessIcon(gfx::ImagePtr icon);
    void setWarningIcon(gfx::ImagePtr icon);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<ui::Button>& button() const { return button_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    // The share row of type 5, right to left: WeChat, moments, QZone.
    const std::vector<std::shared_ptr<ui::Button>>& shareButtons() const { return shareButtons_; }
    const std::shared_ptr<ui::Label>& shareLabel() const { return shareLabel_; }
    double textSpaceLeft() const { return textSpaceLeft_; }
    double textSpaceRight() const { return textSpaceRight_; }

    // A dismissal asked for while the banner was still sliding in; the queue
    // carries it out once the banner is fully displayed.
    bool hasPendingDismissal() const { return pendingDismissal_.has_value(); }
    void setPendingDismissal(Callback completion) { pendingDismissal_ = std::move(completion); }
    std::optional<Callback> takePendingDismissal();

  private:
    void buildResultBanner(gfx::ImagePtr image);
    void buildStyledBanner(gfx::ImagePtr image);
    void layoutResultBanner();
    void layoutStyledBanner();
    void addShareButton(const char* imageName, int tag);

    long notificationType_;
    bool messageIsFullyDisplayed_ = false;
    std::optional<std::string> title_;
    std::optional<std::string> subtitle_;
    std::weak_ptr<ui::ViewController> viewController_;
    double duration_;
    long messagePosition_;
    std::optional<std::string> buttonTitle_;
    std::shared_ptr<ZVMessage> message_;
    gfx::ImagePtr messageIcon_, errorIcon_, successIcon_, warningIcon_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::ImageView> iconImageView_;
    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<ui::Button> closeButton_;
    std::vector<std::shared_ptr<ui::Button>> shareButtons_;
    std::shared_ptr<ui::Label> shareLabel_;
    std::shared_ptr<ui::View> borderView_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::VisualEffectView> backgroundBlurView_;
    double textSpaceLeft_ = 0;
    double textSpaceRight_ = 0;
    double borderHeight_ = 0;
    Callback callback_;
    Callback buttonCallback_;
    std::optional<Callback> pendingDismissal_;
    std::shared_ptr<ui::GestureRecognizerDelegate> tapFilter_;
};
