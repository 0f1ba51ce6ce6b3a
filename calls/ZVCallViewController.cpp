/*
 * Runs the screen that replays a message as a phone call, using a small state machine. The
 * constructor reads the message's kind. viewDidLoad builds the elements and enters the first
 * state. Each setCallState hides everything in updateView, then lets enterState show that state's
 * elements and start its sound, timer and status report. A repeating tick moves the call on:
 * ringing times out into closeAction, dialling turns into talking, and talking shows the playback
 * position. closeAction reports the final status once and dismisses the screen. Because button
 * targets, timers and observers reach the screen through self(), the screen must be owned by a
 * shared_ptr before its view loads.
 */
#include "calls/ZVCallViewController.h"

#include <cmath>
#include <filesystem>

#include "account/AccountManager.h"
#include "app/ZVHelp.h"
#include "app/ZVLocalStorage.h"
#include "calls/ZVCallFace.h"
#include "calls/ZVRadarView.h"
#include "media/UIImageView+ZorCache.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/VisualEffectView.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVLikeUnit.h"
#include "ui/ZVTopMessage.h"
#include "wallet/ZVGiftRequesOperator.h"
#include "wallet/ZVGiftSendView.h"

namespace {

// A colour that does not parse falls back to opaque black, so a mistyped hex string shows black
// rather than failing.
gfx::Color hex(const char* text, double alpha = 1) {
    return colorWithHexString(text, alpha).value_or(gfx::Color::black());
}

// A missing image gives a zero size, so buttons built from it get a 0 by 0 frame until placed.
gfx::Size imageSize(const char* name) {
    auto image = gfx::Image::named(name);
    return image ? image->size() : gfx::Size{};
}

// A plain button showing a named image at its own size, hidden.
std::shared_ptr<ui::Button> imageButton(const char* name, bool enlarged) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{{0, 0}, imageSize(name)});
    button->setImage(gfx::Image::named(name));
    // The outsets only widen the touch area by 10 points on each side; the frame and the drawn
    // image keep their size.
    if (enlarged) button->setTouchAreaOutsets(gfx::EdgeInsets{10, 10, 10, 10});
    button->setHidden(true);
    return button;
}

// Every picture button shares this 57 by 83 frame; the row and end-page layouts below are computed
// from it.
constexpr double kPictureButtonWidth = 57, kPictureButtonHeight = 83;

// A system button with its picture at the top left and the title centred
// 9 points below it.
std::shared_ptr<ui::Button> pictureButton(const char* image, const char* title,
                                          std::shared_ptr<ui::Button> button = {}) {
    if (!button) button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setFrame({0, 0, kPictureButtonWidth, kPictureButtonHeight});
    button->setImage(gfx::Image::named(image));
    button->setTitle(title);
    button->titleLabel()->setFont(gfx::Font::systemFont(14));
    button->setTintColor(gfx::Color::whiteColor());
    button->setTitleColor(gfx::Color::whiteColor());
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
    const gfx::Size picture = imageSize(image);
    // The title's natural width drives both insets below, so a longer title shifts further left.
    const double titleWidth = button->titleLabel()->sizeThatFits({0, 0}).width;
    // The content reaches past the right edge so the title keeps its whole width.
    button->setContentEdgeInsets({0, 0, 0, -titleWidth});
    // By default the title sits right of the picture, so shifting it left by the picture's width
    // puts it at the left edge, and adding half the width difference centres it. Example: a
    // 30-wide picture and a 28-wide title give a left inset of -30 + 1 = -29 and a top inset of
    // picture height + 9.
    button->setTitleEdgeInsets(
        {picture.height + 9, -picture.width + (picture.width - titleWidth) / 2, 0, 0});
    button->setHidden(true);
    return button;
}

std::shared_ptr<ui::Label> label(gfx::Font font, gfx::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

}  // namespace

ZVCallViewController::ZVCallViewController(std::shared_ptr<ZVMessage> message, bool isCallIn,
                                           std::weak_ptr<ZVMessageRespondDelegate> delegate)
    : message_(std::move(message)), isCallIn_(isCallIn), delegate_(std::move(delegate)) {
    // dynamic_cast on a null pointer yields null, so a missing message leaves the video,
    // event-voice and stranger flags false.
    isVideo_ = dynamic_cast<const ZVEventVideoMessage*>(message_.get()) != nullptr;
    isEventVoice_ = dynamic_cast<const ZVEventVoiceMessage*>(message_.get()) != nullptr;
    isStranger_ = message_ && message_->isStrangerMessage;
    setEdgesForExtendedLayout(0);
    setHidesBottomBarWhenPushed(true);
}

void ZVCallViewController::showVoiceCall(const std::shared_ptr<ZVMessage>& message, bool isCallIn,
                                         const std::shared_ptr<ZVMessageRespondDelegate>& delegate,
                                         bool needPreCall) {
    // Without a message nothing is posted and no error is shown.
    if (!message) return;
    if (ZVMessageManager::sharedInstance().isVoiceMessage(message)) {
        std::error_code ec;
        const auto& path = message->resourcePath;
        // A voice message is only opened when its local file exists; an unset path, an empty path
        // or a failed check (ec set) all count as missing.
        if (!path || path->empty() || !std::filesystem::exists(*path, ec)) {
            ZVTopMessage::showTopMessage(std::string("出错：电话文件不存在!"), 1);
            return;
        }
    }
    // Only an incoming call that skips the pre-call step is counted here; the other cases are
    // counted by the states they reach.
    if (isCallIn && !needPreCall)
        kits::Analytics::shared().event(message->isStrangerMessage ? "Call_stranger" : "Call_idol");
    foundation::UserInfo info{
        {"message", message}, {"isCallIn", isCallIn}, {"needPreCall", needPreCall}};
    // The delegate key is left out of the notification entirely when there is no delegate.
    if (delegate) info.set("delegate", delegate);
    foundation::NotificationCenter::defaultCenter().post("OpenCall", {}, std::move(info));
}

std::shared_ptr<ZVCallViewController> ZVCallViewController::self() {
    // shared_from_this needs an owning shared_ptr, so this cannot be used from the constructor.
    // That is why target and timer wiring happen from viewDidLoad onwards.
    return std::static_pointer_cast<ZVCallViewController>(shared_from_this());
}

// ---- Building

void ZVCallViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The elements must exist before the first state, because enterState shows, hides and moves
    // them.
    buildElements();
    // A message already read skips ringing and opens straight on the end page. Otherwise the
    // direction chooses between ringing for an incoming call and dialling for an outgoing one.
    if (message_ && message_->hasRead) {
        setCallState(kCallStateEnded);
        kits::Analytics::shared().event("Page_replayend");
    } else {
        setCallState(isCallIn_ ? kCallStateRinging : kCallStateDialling);
    }
    observeNotifications();
    // Called once at load so the screen matches the proximity sensor before its first change
    // notification arrives.
    sensorStateChange();
    setupActions();
}

void ZVCallViewController::buildElements() {
    const auto root = view();
    const gfx::Rect bounds = root->bounds();
    const double w = bounds.width(), h = bounds.height();

    // ZVCallFace adds the shared face views to the root; this screen only keeps references to
    // them.
    ZVCallFace face = ZVCallFace::addTo(*root, hex("082f28"));
    imageViewBg_ = face.background;
    viewShade_ = face.shade;
    labelNickname_ = face.nickname;
    imageViewHead_ = face.head;
    viewHeadRound_ = face.headRound;
    viewRadar_ = face.radar;
    labelCallTime_ = face.callTime;
    labelTalkingEnd_ = face.talkingEnd;
    if (message_ && message_->senderAvatarUrl) {
        // The download and blur may finish after the screen has gone, so only a weak reference to
        // the background view travels through them.
        std::weak_ptr<ui::ImageView> weakBg = imageViewBg_;
        zor_setImageWithURL(imageViewBg_, *message_->senderAvatarUrl, nullptr, 0,
                            [weakBg](gfx::ImagePtr image, const auto&, auto, const std::string&) {
                                if (!image) return;
                                // The blur is heavy: worked out off the main thread.
                                foundation::DispatchQueue::global().async([weakBg, image] {
                                    auto blurred =
                                        ui::imageByApplyingBlur(image, 30, hex("082f28", 0.3), 1.8);
                                    foundation::DispatchQueue::main().async([weakBg, blurred] {
                                        // The image is set on the main queue, and only if both the
                                        // view and the blurred result still exist.
                                        if (auto bg = weakBg.lock(); bg && blurred)
                                            bg->setImage(blurred);
                                    });
                                });
                            });
    }
    auto homeLabel = label(gfx::Font::systemFont(11), hex("CCCCCC"));
    homeLabel->setText("进入主页");
    homeLabel->setBackgroundColor(hex("191919", 0.2));
    homeLabel->setFrame({30, 5, 150, 30});
    viewHeadRound_->addSubview(homeLabel);

    // Puts the end-page row 125 points above the bottom edge. Example: a 667-point-high view gives
    // rowY = 667 - 125 - 83 = 459.
    const double rowY = h - 125 - kPictureButtonHeight;
    buttonFollow_ = pictureButton("call_follow", "关注");
    buttonFollow_->setFrame(
        {(w - kPictureButtonWidth) / 2, rowY, kPictureButtonWidth, kPictureButtonHeight});
    buttonReplay_ = pictureButton("call_repeat", "重听");
    buttonReply_ = pictureButton("call_comment", "评论");
    // Replay and reply start on the same frame at x 84; placeEndButtons spreads them out before
    // they are shown, or leaves them hidden for a stranger.
    for (const auto& b : {buttonReplay_, buttonReply_})
        b->setFrame({84, rowY, kPictureButtonWidth, kPictureButtonHeight});
    buttonLike_ = pictureButton("call_like", "点赞",
                                std::make_shared<LikeButton>(gfx::Rect{}, ui::ButtonType::System));
    buttonLike_->setFrame(
        {w - 84 - kPictureButtonWidth, rowY, kPictureButtonWidth, kPictureButtonHeight});
    for (const auto& b : {buttonFollow_, buttonReplay_, buttonReply_, buttonLike_})
        root->addSubview(b);

    // A 30-point spacer centred 80 points above the bottom; the answer button sits just right of
    // it and the hang-up button just left of it.
    viewSpace_ = std::make_shared<ui::View>(gfx::Rect{(w - 30) / 2, h - 80 - 4, 30, 4});
    root->addSubview(viewSpace_);

    buttonReceive_ = imageButton("call_answer_btn", false);
    gfx::Rect frame = buttonReceive_->frame();
    buttonReceive_->setFrame(
        {viewSpace_->frame().maxX(), h - 30 - frame.height(), frame.width(), frame.height()});
    // A z-position of 1002 keeps the answer button above the first-call tip overlay, which is
    // placed at 1000.
    buttonReceive_->layer()->setZPosition(1002);
    root->addSubview(buttonReceive_);
    buttonReject_ = imageButton("call_hangup_btn", false);
    frame = buttonReject_->frame();
    buttonReject_->setFrame({viewSpace_->frame().x() - frame.width(), h - 30 - frame.height(),
                             frame.width(), frame.height()});
    buttonReject_->layer()->setZPosition(1000);
    // The hang-up button is inserted below the answer button, so the two stay in that order
    // whatever else is added to the root.
    root->insertSubviewBelow(buttonReject_, buttonReceive_.get());

    // The route tip sits 12 points above the hang-up button and is centred, 230 points wide.
    viewChangeRouteTip_ = std::make_shared<ui::View>(
        gfx::Rect{(w - 230) / 2, buttonReject_->frame().y() - 12 - 32, 230, 32});
    viewChangeRouteTip_->setBackgroundColor(hex("102823"));
    viewChangeRouteTip_->layer()->setCornerRadius(3);
    auto routeLabel = label(gfx::Font::systemFont(12), hex("46635b"));
    routeLabel->setText("放到耳朵旁边，自动切换为听筒模式");
    routeLabel->setFrame(viewChangeRouteTip_->bounds());
    viewChangeRouteTip_->addSubview(routeLabel);
    viewChangeRouteTip_->setHidden(true);
    root->addSubview(viewChangeRouteTip_);

    buttonClose_ = imageButton("white_close", true);
    buttonClose_->setFrame({12, 12, 22, 22});
    buttonGift_ = imageButton("gift_1", true);
    frame = buttonGift_->frame();
    buttonGift_->setFrame(
        {(w - frame.width()) / 2, h - 30 - frame.height(), frame.width(), frame.height()});
    buttonShare_ = imageButton("call_share", true);
    // The light dots: the navigation bars' dark ones vanish on the dark shade.
    buttonMore_ = imageButton("nav_more_light", true);
    for (const auto& b : {buttonShare_, buttonMore_}) {
        frame = b->frame();
        // Share and more occupy the same top-right spot; enterState shows at most one of them, on
        // the end page.
        b->setFrame({w - 12 - frame.width(), 12, frame.width(), frame.height()});
    }
    for (const auto& b : {buttonClose_, buttonGift_, buttonShare_, buttonMore_})
        root->addSubview(b);

    // The gift banner queue is shown at once, before any state, so it appears on every page of the
    // call.
    giftSendView_ = ZVGiftSendView::create({}, {w / 2, 50});
    root->addSubview(giftSendView_);
    giftSendView_->show();

    // Wiring targets here requires the screen to already be held by a shared_ptr (see self()).
    const auto me = self();
    buttonReceive_->addTarget(me, &ZVCallViewController::receiveAction,
                              ui::ControlEvents::TouchUpInside);
    buttonReject_->addTarget(me, &ZVCallViewController::rejectAction,
                             ui::ControlEvents::TouchUpInside);
    buttonClose_->addTarget(me, &ZVCallViewController::closeAction,
                            ui::ControlEvents::TouchUpInside);
}

// ---- States

void ZVCallViewController::setCallState(unsigned state) {
    // The state is stored before redrawing, so updateView and enterState both read the new value.
    callState_ = state;
    updateView();
    enterState(state);
}

void ZVCallViewController::updateView() {
    if (!isViewLoaded()) return;
    // The nickname and avatar are reloaded on every state change, so a missing nickname shows as
    // empty text.
    labelNickname_->setText(message_ ? message_->senderNickname.value_or("") : "");
    if (message_ && message_->senderAvatarUrl)
        zor_setImageWithURL(imageViewHead_, *message_->senderAvatarUrl, nullptr, 0, {});
    // Every state starts from all of these hidden; enterState then shows only its own elements. A
    // new element must be added both here and in the states that show it.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             viewHeadRound_, labelCallTime_, labelTalkingEnd_, viewRadar_, buttonReceive_,
             buttonReject_, viewChangeRouteTip_, buttonClose_, buttonGift_, buttonShare_,
             buttonMore_, buttonFollow_, buttonReplay_, buttonReply_, buttonLike_})
        v->setHidden(true);
}

void ZVCallViewController::enterState(unsigned state) {
    // A state set before the view loads is only stored; it is not drawn and none of its actions
    // run.
    if (!isViewLoaded()) return;
    auto& analytics = kits::Analytics::shared();
    auto& messages = ZVMessageManager::sharedInstance();
    const double w = view()->bounds().width();
    // The hang-up button moves to the centre when it stands alone; while ringing it stays left of
    // the answer button.
    auto centreReject = [&] {
        gfx::Rect f = buttonReject_->frame();
        buttonReject_->setFrame({(w - f.width()) / 2, f.y(), f.width(), f.height()});
    };
    switch (state) {
        case kCallStateRinging:
            showFirstCallTip();
            labelTalkingEnd_->setText(isVideo_ ? "正在发起视频通话..." : "正在来电...");
            for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                     labelTalkingEnd_, buttonReject_, buttonReceive_, viewRadar_, buttonMore_})
                v->setHidden(false);
            // Each state restarts the timer, so the elapsed time tick compares against is counted
            // from this state's entry.
            startTimer();
            setProximityMonitoring(true);
            messages.setMessageVoiceProcessStatus(kStatusCalling, message_);
            analytics.event(isStranger_ ? "Page_call_stranger" : "Page_call_idol");
            break;
        case kCallStateDialling:
            labelTalkingEnd_->setText(isVideo_ ? "正在发起视频通话..." : "正在拨号...");
            labelTalkingEnd_->setHidden(false);
            centreReject();
            buttonReject_->setHidden(false);
            viewRadar_->setHidden(false);
            playRing();
            startTimer();
            setProximityMonitoring(true);
            messages.setMessageVoiceProcessStatus(kStatusCalling, message_);
            analytics.event(isStranger_ ? "Call_out_stranger" : "Call_out_idol");
            break;
        case kCallStateTalking:
            hiddenFirstCallTip();
            ui::Application::shared().setIdleTimerDisabled(true);
            labelCallTime_->setHidden(false);
            centreReject();
            for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                     buttonReject_, viewChangeRouteTip_, viewRadar_})
                v->setHidden(false);
            stopRing();
            setProximityMonitoring(true);
            startTimer();
            playCall();
            messages.setMessageVoiceProcessStatus(kStatusTalking, message_);
            break;
        case kCallStateEnded:
            ui::Application::shared().setIdleTimerDisabled(false);
            stopTimer();
            labelTalkingEnd_->setText("通话结束");
            for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                     buttonClose_, buttonGift_, viewHeadRound_, labelTalkingEnd_})
                v->setHidden(false);
            (isEventVoice_ || isVideo_ ? buttonShare_ : buttonMore_)->setHidden(false);
            placeEndButtons();
            stopRing();
            // Stopping the streaming player and, below, proximity monitoring ensures that the end
            // page plays nothing and does not blank the screen.
            disposeStreamingPlayer();
            setProximityMonitoring(false);
            analytics.event("Page_end");
            queryGiftHistory();
            break;
        default:
            break;
    }
}

void ZVCallViewController::placeEndButtons() {
    // A stranger's end page shows only the follow button, and the reply, replay and like buttons
    // stay hidden.
    if (isStranger_) {
        buttonFollow_->setHidden(false);
        return;
    }
    const double w = view()->bounds().width();
    const double y = buttonReply_->frame().y();
    // Reply is centred, and replay and like sit 49 points to each side. Example: for a width of
    // 375, reply is at x 159, replay at 159 - 49 - 57 = 53, and like at 216 + 49 = 265.
    const gfx::Rect reply{(w - kPictureButtonWidth) / 2, y, kPictureButtonWidth,
                          kPictureButtonHeight};
    buttonReply_->setFrame(reply);
    buttonReplay_->setFrame(
        {reply.x() - 49 - kPictureButtonWidth, y, kPictureButtonWidth, kPictureButtonHeight});
    buttonLike_->setFrame({reply.maxX() + 49, y, kPictureButtonWidth, kPictureButtonHeight});
    for (const auto& b : {buttonReply_, buttonReplay_, buttonLike_}) b->setHidden(false);
}

void ZVCallViewController::queryGiftHistory() {
    // Fetches up to 100 earlier gift sends for the message's related id, using the signed-in
    // account's uid and token.
    const auto me = AccountManager::sharedAccountManager().credentials();
    // The callbacks keep the screen until they have run.
    auto screen = self();
    ZVGiftRequesOperator::getGiftSendHistory(
        me.uid, me.token, message_ ? ZVParamValue(message_->relatiedId) : ZVParamValue(), 100, {},
        [screen](bool, ZVParamValue, ZVGiftRequesOperator::GiftSendList list) {
            // Only a successful list reaches the banner view; a failure is dropped by the empty
            // error callback.
            screen->giftHistoryArrived(std::move(list));
        },
        [screen](const foundation::Error&) {});
}

void ZVCallViewController::giftHistoryArrived(std::vector<std::shared_ptr<ZVGiftSendModel>> list) {
    // Taken only while the queue is empty.
    if (giftSendView_) giftSendView_->updateGiftSendModels(list);
}

// ---- Timer

void ZVCallViewController::startTimer() {
    // Any running timer is stopped first, so two timers never tick together.
    stopTimer();
    startTime_ = foundation::RunLoop::main().now();
    std::weak_ptr<ZVCallViewController> weak = self();
    // The timer holds only a weak reference, so a tick after the screen is gone does nothing.
    timer_ = foundation::Timer::scheduled(kTick, true, [weak](foundation::Timer&) {
        if (auto screen = weak.lock()) screen->tick();
    });
}

void ZVCallViewController::stopTimer() {
    // Does nothing when no timer is running, so closeAction and the end state may both call it.
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ZVCallViewController::tick() {
    // Seconds since the current state began, taken from the main run loop's clock.
    const double elapsed = foundation::RunLoop::main().now() - startTime_;
    switch (callState_) {
        case kCallStateRinging:
            // An unanswered incoming call closes itself once 15 seconds have passed, checked every
            // 0.1 s.
            if (elapsed >= kRingTimeout) closeAction();
            break;
        case kCallStateDialling:
            // An outgoing call becomes the talk after 2 seconds of dialling.
            if (elapsed >= kDialTime) setCallState(kCallStateTalking);
            break;
        case kCallStateTalking: {
            double position = 0;
            // The shown time comes from whichever player is in use; a missing player shows 0.
            if (isUseStreamingPlayer_)
                position = audioPlayer_ ? audioPlayer_->progress() : 0;
            else if (player_)
                position = player_->currentTime();
            // Fractions are truncated, so a position of 65.7 s is formatted as 65 seconds.
            labelCallTime_->setText(ZVHelp::secondFormat(static_cast<long>(position)));
            break;
        }
        default:
            break;
    }
}

// ---- Answer, hang-up, leaving

void ZVCallViewController::receiveAction() {
    setCallState(kCallStateTalking);
    kits::Analytics::shared().event(message_ && message_->isStrangerMessage ? "Call_in_stranger"
                                                                            : "Call_in_idol");
}

void ZVCallViewController::rejectAction() {
    const bool own = message_ && message_->isSendFromMe;
    kits::Analytics::shared().event(message_ && message_->isStrangerMessage ? "Call_reject_stranger"
                                                                            : "Call_reject_idol");
    // Hanging up while ringing or dialling, or on one's own message, leaves the screen. Otherwise
    // the talk of someone else's message goes to the end page, removing its video first.
    if (callState_ != kCallStateRinging && callState_ != kCallStateDialling && !own) {
        if (isVideo_) removeVideo(true);
        setCallState(kCallStateEnded);
    } else {
        closeAction();
    }
}

void ZVCallViewController::closeAction() {
    // One's own message ending leaves and then draws the end page during the
    // dismissal; its close button must not leave a second time.
    if (left_) return;
    // The flag is set before anything else, so re-entry from a callback during the teardown below
    // returns at once.
    left_ = true;
    stopRing();
    disposeStreamingPlayer();
    stopTimer();
    // The reported status depends on the state at closing: 3 before the talk began, 5 after it.
    const bool early = callState_ == kCallStateRinging || callState_ == kCallStateDialling;
    ZVMessageManager::sharedInstance().setMessageVoiceProcessStatus(
        early ? kStatusClosedEarly : kStatusClosed, message_);
    auto screen = self();
    // The captured screen outlives the dismissal. Entering the closed state then only hides
    // everything, because enterState has no case for it.
    dismissViewController(true, [screen] { screen->setCallState(kCallStateClosed); });
}

// ---- First-call tip

void ZVCallViewController::showFirstCallTip() {
    // Once the tip has been hidden after answering, the stored flag keeps it from ever showing
    // again.
    if (ZVLocalStorage::isHiddenFirstCallTip()) return;
    // The overlay is built on first use and reused afterwards.
    if (!viewFirstCallTip_) {
        const gfx::Rect bounds = view()->bounds();
        viewFirstCallTip_ = std::make_shared<ui::View>(bounds);
        viewFirstCallTip_->layer()->setZPosition(1000);
        viewFirstCallTip_->setBackgroundColor(hex("000000", 0.8));
        auto bubbleImage = gfx::Image::named("tab_new_guide_bg");
        // The 15 and 25 point caps keep the bubble's corners and edges unstretched when it is
        // widened to the view's width minus 48.
        if (bubbleImage) bubbleImage = bubbleImage->resizable({15, 25, 15, 25});
        auto bubble = std::make_shared<ui::ImageView>(bubbleImage);
        // A missing bubble image falls back to a height of 60 points, so the text still gets a
        // frame.
        const double bubbleHeight = bubbleImage ? bubbleImage->size().height : 60;
        bubble->setFrame(
            {24, bounds.height() - 120 - bubbleHeight, bounds.width() - 48, bubbleHeight});
        auto text = label(gfx::Font::systemFont(14), gfx::Color::whiteColor());
        text->setNumberOfLines(0);
        text->setText("这是一个模拟电话，接听有惊喜哦!");
        text->setFrame(bubble->bounds());
        bubble->addSubview(text);
        viewFirstCallTip_->addSubview(bubble);
    }
    viewFirstCallTip_->setHidden(false);
    // Inserted just below the answer button, so the answer button stays reachable above the dimmed
    // overlay.
    view()->insertSubviewBelow(viewFirstCallTip_, buttonReceive_.get());
}

void ZVCallViewController::hiddenFirstCallTip() {
    // The flag is only stored if the tip was actually built, that is, shown at least once.
    if (!viewFirstCallTip_) return;
    ZVLocalStorage::hiddenFirstCallTip();
    viewFirstCallTip_->setHidden(true);
}

// ---- Notifications, appearing

void ZVCallViewController::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ZVCallViewController> weak = self();
    // Each observer keeps only a weak reference and is skipped once the screen is gone; the tokens
    // are kept in tokens_.
    auto on = [&](const char* name, auto method) {
        tokens_.push_back(center.addObserver(name, {}, [weak, method](const auto& n) {
            if (auto screen = weak.lock()) method(*screen, n);
        }));
    };
    on("changeRelationship", [](ZVCallViewController& s, const foundation::Notification& n) {
        s.relationshipChanged(n);
    });
    on(ui::kDeviceProximityStateDidChangeNotification,
       [](ZVCallViewController& s, const foundation::Notification&) { s.sensorStateChange(); });
    on(ui::kApplicationWillResignActiveNotification,
       [](ZVCallViewController& s, const foundation::Notification&) {
           s.appWillResignActiveNotification();
       });
    on(ui::kApplicationDidBecomeActiveNotification,
       [](ZVCallViewController& s, const foundation::Notification&) {
           s.appDidBecomeActiveNotification();
       });
}

void ZVCallViewController::relationshipChanged(const foundation::Notification& notification) {
    if (!message_ || !message_->senderUid) return;
    const auto& info = notification.userInfo;
    // Only a change for this message's sender is relevant; other users' changes and senderless
    // messages are ignored.
    if (info.integerValue("uid") != *message_->senderUid) return;
    // A relationship value of 0 marks the sender as a stranger; any other value does not.
    isStranger_ = info.integerValue("relationship") == 0;
    // Only the end page shows the relation. The caller's page can post this
    // while the call rings or plays: ending the call from here would leave the
    // first-call tip over it, the video playing and the call never closed.
    if (callState_ == kCallStateEnded) setCallState(kCallStateEnded);
}

void ZVCallViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    ui::Application::shared().setStatusBarHidden(true);
    // The navigation bar is hidden without animation, and shown again the same way when the screen
    // disappears.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    ui::Application::shared().setIdleTimerDisabled(true);
    // Mute switch detection starts on each appearance; viewWillDisappear takes the delegate role
    // back.
    beginDetection();
}

void ZVCallViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
    // Likes are reported to the delegate in one batch as the screen disappears, and the counter is
    // reset so the next disappearance does not report them again.
    if (auto owner = delegate(); owner && likeCount_ > 0) {
        owner->onViewClickLikeForMessage(message_, likeCount_);
        likeCount_ = 0;
    }
    ui::Application::shared().setIdleTimerDisabled(false);
    auto& detector = av::MuteSwitchDetector::sharedInstance();
    // The detector's delegate is only cleared when it is still this screen, so another screen that
    // has taken it over keeps it.
    if (detector.delegate().get() == static_cast<av::MuteSwitchDetectorDelegate*>(this))
        detector.setDelegate({});
}
