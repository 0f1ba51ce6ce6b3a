// What the user does on the call screen besides answering and hanging up:
// replay, reply, likes, the caller's home page, gifts and recharge, sharing
// the call's event page, and blocking or reporting the caller.
#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "calls/ZVCallFace.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVRadarView.h"
#include "media/ZorResourceManager.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"
#include "net/ZVServerSettings.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/ZVLikeUnit.h"
#include "wallet/ZVGiftView.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

constexpr long kEventTypeVoice = 3, kEventTypeVideo = 4;

}  // namespace

// Without a recorded touch, for example when the action fires without one, the button's centre is
// used.
gfx::Point ZVCallViewController::LikeButton::lastTouchPoint() const {
    return lastTouchPoint_.value_or(gfx::Point{bounds().width() / 2, bounds().height() / 2});
}

void ZVCallViewController::LikeButton::endTrackingWithTouch(const ui::Touch* touch,
                                                            const ui::Event* event) {
    // Stored in the button's own coordinates before the base class ends tracking; likeAction reads
    // it and converts it to the screen's view.
    if (touch) lastTouchPoint_ = touch->locationInView(this);
    ui::Button::endTrackingWithTouch(touch, event);
}

// Each target is the screen itself. The notification observer captures it weakly so the closure
// does not keep it alive, and its token is kept in tokens_.
void ZVCallViewController::setupActions() {
    const auto me = self();
    buttonFollow_->addTarget(me, &ZVCallViewController::followAction,
                             ui::ControlEvents::TouchUpInside);
    buttonReplay_->addTarget(me, &ZVCallViewController::replayAction,
                             ui::ControlEvents::TouchUpInside);
    buttonReply_->addTarget(me, &ZVCallViewController::replyAction,
                            ui::ControlEvents::TouchUpInside);
    buttonLike_->addTarget(me, &ZVCallViewController::likeAction, ui::ControlEvents::TouchUpInside);
    buttonGift_->addTarget(me, &ZVCallViewController::giftAction, ui::ControlEvents::TouchUpInside);
    buttonShare_->addTarget(me, &ZVCallViewController::shareAction,
                            ui::ControlEvents::TouchUpInside);
    buttonMore_->addTarget(me, &ZVCallViewController::moreAction, ui::ControlEvents::TouchUpInside);

    auto ringTap = std::make_shared<ui::TapGestureRecognizer>();
    ringTap->addTarget(me, &ZVCallViewController::homePageAction);
    viewHeadRound_->addGestureRecognizer(ringTap);
    auto screenTap = std::make_shared<ui::TapGestureRecognizer>();
    // A tap anywhere on the screen goes to closeGiftView, which ignores taps inside the gift
    // panel.
    screenTap->addTarget(me, &ZVCallViewController::closeGiftView);
    view()->addGestureRecognizer(screenTap);

    std::weak_ptr<ZVCallViewController> weak = me;
    tokens_.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
        kZVOpenPurchaseNotification, {}, [weak](const foundation::Notification&) {
            if (auto screen = weak.lock()) screen->showPurchaseViewController();
        }));
    likeUnit_ = std::make_unique<ZVLikeUnit>(view());
}

// ---- Replay

void ZVCallViewController::replayAction() {
    // A message already marked re-readable (set after a successful share) replays at once.
    // Otherwise voice events and videos only show the share tip, and any other message replays
    // freely.
    if (message_ && message_->canRepeatRead()) {
        setCallState(kCallStateTalking);
        return;
    }
    if (isEventVoice_ || isVideo_) {
        showReplayTip();
        return;
    }
    setCallState(kCallStateTalking);
}

// The tip sits 12 points left of the share button: x = share.x - 12 - 161. It fades in, then fades
// out after kTipHold and removes itself. The animation closures hold it until then.
void ZVCallViewController::showReplayTip() {
    auto image = gfx::Image::named("call_tips_bg");
    // Without the image the tip is still built, with no image.
    if (image) image = image->resizable({0, 10, 0, 20}, gfx::ImageResizingMode::Stretch);
    auto tip = std::make_shared<ui::ImageView>(image);
    constexpr double kWidth = 161, kHeight = 42;
    tip->setFrame({buttonShare_->frame().x() - 12 - kWidth, 12, kWidth, kHeight});
    tip->setAlpha(0);
    auto text = std::make_shared<ui::Label>(gfx::Rect{-5, 0, kWidth, kHeight});
    text->setFont(gfx::Font::systemFont(15));
    text->setTextAlignment(gfx::TextAlignment::Center);
    text->setText("分享后才能重听哦~");
    tip->addSubview(text);
    view()->addSubview(tip);
    ui::View::animate(
        kTipFade, [tip] { tip->setAlpha(1); },
        [tip](bool) {
            ui::View::animate(
                kTipFade, kTipHold, 0, [tip] { tip->setAlpha(0); },
                [tip](bool) { tip->removeFromSuperview(); });
        });
}

// ---- Reply and likes

void ZVCallViewController::replyAction() {
    // A message that was already answered gets an alert instead of the input view.
    if (message_ && message_->hasRespond) {
        std::make_shared<ui::AlertView>("提示", "已经回复过了",
                                        std::weak_ptr<ui::AlertViewDelegate>(), "好的")
            ->show();
        return;
    }
    // The input view is made once, with this screen as its delegate, and reused on later replies.
    if (!textInputView_) {
        textInputView_ = ZVTextInputView::create();
        textInputView_->setDelegate(std::static_pointer_cast<ZVTextInputViewDelegate>(self()));
    }
    textInputView_->show();
}

// The analytics event is sent first; the text then goes to the owner together with the message,
// and nothing more happens when the owner is gone.
void ZVCallViewController::didEndTagInput(ZVTextInputView&, const std::string& text) {
    kits::Analytics::shared().event("Call_comment");
    if (auto owner = delegate()) owner->onViewRespondText(text, message_);
}

// The count goes up even when there is no like unit to draw the effect.
void ZVCallViewController::likeAction(LikeButton& sender) {
    if (likeUnit_)
        likeUnit_->likeAtPoint(sender.convertPointToView(sender.lastTouchPoint(), view().get()));
    ++likeCount_;
}

// ---- Home page, gifts, recharge

void ZVCallViewController::followAction() {
    homePageAction();
}

void ZVCallViewController::homePageAction() {
    // With no message the home page is opened with no uid.
    auto home =
        ZVUserHomeViewController::initWithUid(message_ ? message_->senderUid : std::nullopt);
    presentViewController(std::make_shared<ZVBaseNavigationController>(home), true);
}

// The panel starts just below the bottom edge and rises by its own height, so on a 667-point view
// it goes from y 667 to 667 - height. Only a weak reference is kept in giftView_; the view
// hierarchy holds the panel.
void ZVCallViewController::giftAction() {
    const gfx::Rect bounds = view()->bounds();
    const double height = ZVGiftView::height();
    auto panel = ZVGiftView::create({0, bounds.height(), bounds.width(), height},
                                    message_ ? message_->relatiedId : std::nullopt,
                                    message_ ? message_->senderUid : std::nullopt);
    giftView_ = panel;
    view()->addSubview(panel);
    ui::View::animate(kGiftRise, [panel, height] {
        gfx::Rect frame = panel->frame();
        frame.origin.y -= height;
        panel->setFrame(frame);
    });
    panel->setGiftSendView(giftSendView_);
}

void ZVCallViewController::closeGiftView(ui::GestureRecognizer& tap) {
    auto panel = giftView_.lock();
    // Nothing happens when the panel is already gone or the tap landed inside it.
    if (!panel || panel->frame().contains(tap.locationInView(view().get()))) return;
    panel->closeAction();
}

void ZVCallViewController::showPurchaseViewController() {
    presentViewController(
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVPurchaseViewController>()),
        true);
}

// ---- Sharing

void ZVCallViewController::shareAction() {
    // Any earlier share panel is taken off first, so at most one is on screen.
    if (shareActivity_) shareActivity_->removeFromSuperview();
    const bool stranger = message_ && message_->isStrangerMessage;
    std::vector<long> types{ZVShareTypeCopyLink};
    // Only copy-link unless the server opens all share types. Strangers get a block entry before
    // report, and blockOrReport relies on that index order.
    if (ZVConfig::sharedConfig().isServerControlOpen()) types = QJShareActivity::allShareTypes();
    std::vector<std::string> extra{"举报"};
    if (stranger) extra = {"不再接听此人电话", "举报"};
    shareActivity_ = QJShareActivity::initWithTitle(
        "分享到", types, std::static_pointer_cast<QJShareActivityDelegate>(self()), "取消", extra);
    shareActivity_->setFromString("call_end");
    shareActivity_->showInView(view());
}

void ZVCallViewController::didClickOnShareButton(long shareType) {
    shareWithType(shareType);
}

// Nothing is shared without a message. Voice is the default; a video switches to event type 4 and
// its own title. Any other message keeps the voice type and title with an empty tail. The URL ends
// in eventId=<relatiedId>&eventType=3 or 4, and the content is the nickname, a space and the tail,
// or the tail alone.
void ZVCallViewController::shareWithType(long shareType) {
    if (!message_) return;
    auto& messages = ZVMessageManager::sharedInstance();
    long eventType = kEventTypeVoice;
    std::string title = "嘟…嘟…嘟…", tail;
    if (messages.isVoiceMessage(message_)) {
        tail = "给你打电话啦";
    } else if (messages.isVideoMessage(message_)) {
        eventType = kEventTypeVideo;
        title = "刷脸~刷脸~刷脸~";
        tail = "给你发来视频通话";
    }
    const std::string url =
        "http://" + ZVServerSettings::staticPageHost() +
        "/eventshare/index.html?eventId=" + ZVParamValue(message_->relatiedId).description() +
        "&eventType=" + std::to_string(eventType);
    const std::string content =
        isNull(message_->senderNickname) ? tail : *message_->senderNickname + " " + tail;
    // The panel of this share, whichever panel is open when the avatar arrives.
    auto panel = shareActivity_;
    auto screen = self();
    std::weak_ptr<ZVCallViewController> weak = screen;
    // Without the sender's avatar nothing is shared and nothing is shown.
    ZorResourceManager::sharedInstance().imageFromUrl(
        message_->senderAvatarUrl.value_or(""),
        [weak, panel, url, title, content, shareType](gfx::ImagePtr image) {
            // A screen that has gone in the meantime shares nothing. Only a success response
            // reaches shareSucceeded, and a failed avatar load is ignored.
            auto screen = weak.lock();
            if (!screen || !panel) return;
            panel->share(screen, url, title, content, image, shareType,
                         [weak](const kits::ShareResponse& response) {
                             auto screen = weak.lock();
                             if (screen && response.responseCode == kits::ShareService::kSuccess)
                                 screen->shareSucceeded();
                         });
        },
        [](const foundation::Error&) {});
}

// The new radar goes in just above the old one before the old one is removed, so it keeps the same
// stacking position. Without an old radar it goes above the ring, as in addTo's order.
void ZVCallViewController::shareSucceeded() {
    if (message_) message_->setCanRepeatRead(true);
    // A fresh radar in the old one's place, hidden until a replay talks again.
    auto radar = ZVCallFace::makeRadar(imageViewHead_->center());
    if (viewRadar_) {
        view()->insertSubviewAbove(radar, viewRadar_.get());
        viewRadar_->removeFromSuperview();
    } else {
        view()->insertSubviewAbove(radar, viewHeadRound_.get());
    }
    viewRadar_ = radar;
}

// This path only marks the message re-readable; it does not swap the radar as shareSucceeded does.
void ZVCallViewController::didFinishSharing(const kits::ShareResponse& response) {
    if (response.responseCode == kits::ShareService::kSuccess && message_)
        message_->setCanRepeatRead(true);
}

// ---- Block and report

void ZVCallViewController::didClickButtonAtIndex(long index) {
    // The share panel's extra buttons map onto the same indexes as the action sheet's buttons.
    if (shareActivity_) shareActivity_->cancel();
    blockOrReport(index);
}

void ZVCallViewController::moreAction() {
    std::vector<std::string> buttons{"举报"};
    if (message_ && message_->isStrangerMessage) buttons = {"不再接听此人电话", "举报"};
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", std::nullopt,
        std::move(buttons));
    sheet->showInView(view());
}

void ZVCallViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    blockOrReport(buttonIndex);
}

// For a stranger, index 0 blocks the caller and closes the screen, and index 1 reports. Otherwise
// index 0 reports. Any other index does nothing, so a stranger pressing the second button is
// reported.
void ZVCallViewController::blockOrReport(long index) {
    const bool stranger = message_ && message_->isStrangerMessage;
    if (stranger && index == 0) {
        rejectAllCall();
        closeAction();
    } else if ((stranger && index == 1) || (!stranger && index == 0)) {
        reportStrange();
    }
}

void ZVCallViewController::reportStrange() {
    const auto root = view();
    ui::ProgressHUD::showHUDAddedTo(root, true);
    const auto me = AccountManager::sharedAccountManager().credentials();
    // The callbacks hold the screen: its overlays go even after it left.
    auto screen = self();
    // Hiding captures the screen and the root, so the HUD is cleared on success or failure even
    // after the screen has gone.
    auto hide = [screen, root] { ui::ProgressHUD::hideAllHUDsForView(root, true); };
    AccountRequestOperator::reportWithUid(
        me.uid, me.token, 1, 0, message_ ? ZVParamValue(message_->relatiedId) : ZVParamValue(),
        "来电页举报", hide, [hide](const foundation::Error&) { hide(); });
}

void ZVCallViewController::rejectAllCall() {
    const auto root = view();
    ui::ProgressHUD::showHUDAddedTo(root, true);
    const auto me = AccountManager::sharedAccountManager().credentials();
    auto screen = self();
    auto hide = [screen, root] { ui::ProgressHUD::hideAllHUDsForView(root, true); };
    AccountRequestOperator::rejectAllCallWithUid(
        me.uid, me.token, message_ ? ZVParamValue(message_->senderUid) : ZVParamValue(), hide,
        [hide](const foundation::Error&) { hide(); });
}
