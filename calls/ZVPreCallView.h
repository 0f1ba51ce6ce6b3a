#pragma once

#include <memory>

#include "account/AccountManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/ZVMessageRespondDelegate.h"

class ZVMessage;

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace ui

// The floating strip shown before a call that needs a pre-call: a button at
// its bottom counts down from 10 and then opens the call screen; dragging the
// button to the top of the strip silences calls for ten minutes instead. It
// ends exactly once, either way, and removes itself. The call belongs to the
// user signed in when the strip was made: a sign-out takes the strip away, and
// a countdown that ends in another sign-in opens nothing. Main thread; the
// countdown timer keeps the strip alive until it ends.
class ZVPreCallView : public ui::View, public AccountManagerDelegate {
  public:
    static constexpr int kTag = 10241;
    static constexpr double kWidth = 70, kHeight = 210, kButtonSide = 70;
    static constexpr long kCountdown = 10;
    static constexpr double kSnapBack = 0.1;

    // The strip near the bottom right corner of the view, already added to it,
    // hidden until shown. Its ring starts turning at once.
    static std::shared_ptr<ZVPreCallView> initInView(
        const std::shared_ptr<ui::View>& view, std::shared_ptr<ZVMessage> message, bool isCallIn,
        std::weak_ptr<ZVMessageRespondDelegate> delegate);
    ~ZVPreCallView() override;

    // Unhides the strip and starts the one-second countdown.
    void show();
    // Ends the strip: silence starts the ten minutes of do-not-disturb, else
    // the call opens (for its own user only). A strip that has ended ignores
    // further calls.
    void hiddenView(bool silence);
    // The strip goes without a call and without silencing the next user's.
    void onLogout() override;

    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    bool isCallIn() const { return isCallIn_; }
    std::shared_ptr<ZVMessageRespondDelegate> delegate() const { return delegate_.lock(); }
    long timeInterval() const { return timeInterval_; }
    bool isHiddenPreCallTip() const { return isHiddenPreCallTip_; }
    bool hasEnded() const { return ended_; }

    const std::shared_ptr<ui::Button>& buttonPreCall() const { return buttonPreCall_; }
    const std::shared_ptr<ui::View>& viewTipReject() const { return viewTipReject_; }
    const std::shared_ptr<ui::ImageView>& imageViewRotation() const { return imageViewRotation_; }
    const std::shared_ptr<ui::ImageView>& imageViewDirect() const { return imageViewDirect_; }
    const std::shared_ptr<ui::Label>& labelCountDown() const { return labelCountDown_; }

    void timeAction();
    void showTip();
    void hiddenTip();
    void handlePan(ui::GestureRecognizer& recognizer);

    explicit ZVPreCallView(const gfx::Rect& frame) : ui::View(frame) {}

  private:
    void setupView();
    void setDirectImage(const char* name);
    // Stops the countdown and takes the strip away, once.
    void end();

    std::shared_ptr<ZVMessage> message_;
    bool isCallIn_ = false;
    std::weak_ptr<ZVMessageRespondDelegate> delegate_;
    long timeInterval_ = kCountdown;
    bool isHiddenPreCallTip_ = false;
    bool ended_ = false;
    std::shared_ptr<foundation::Timer> timer_;
    AccountManager::SignInTicket owner_;

    std::shared_ptr<ui::Button> buttonPreCall_;
    std::shared_ptr<ui::View> viewTipReject_;
    std::shared_ptr<ui::ImageView> imageViewRotation_;
    std::shared_ptr<ui::ImageView> imageViewDirect_;
    std::shared_ptr<ui::Label> labelCountDown_;
};
