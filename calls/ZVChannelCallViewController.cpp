/*
 * Plays a channel post's voice recording as an incoming call, driven by a small state machine.
 * viewDidLoad builds the call face, the hang-up button and the route tip, subscribes to proximity
 * and app-activity notifications, then enters dialling. setCallState stores the state, and
 * updateView hides every state-dependent view, shows the ones for the new state and runs that
 * state's entry actions. A repeating tick moves dialling to talking after kDialTime, shows the
 * call time while talking, and turns ended into closing; the streaming player's finish moves
 * talking to ended. Closing schedules closeAction after kCloseDelay, and closeAction stops sound
 * and tick and dismisses, once.
 */
#include "calls/ZVChannelCallViewController.h"

#include <filesystem>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVHelp.h"
#include "calls/ZVCallFace.h"
#include "calls/ZVRadarView.h"
#include "calls/ZVVoiceStreamingPlayer.h"
#include "feed/ZVPostModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/UIColor+Hex.h"

namespace {

// Parses a hex colour with the given alpha and falls back to black when the parse yields nothing,
// so callers always get a colour.
gfx::Color hex(const char* text, double alpha = 1) {
    return colorWithHexString(text, alpha).value_or(gfx::Color::black());
}

}  // namespace

ZVChannelCallViewController::ZVChannelCallViewController(std::shared_ptr<ZVPostModel> voicePost)
    : postModel_(std::move(voicePost)) {}

ZVChannelCallViewController::~ZVChannelCallViewController() {
    // Turns the sensor off and releases ring, recording player and tick, for a screen that goes
    // away without closeAction having run; each helper does nothing once its resource is gone.
    ui::Device::current().setProximityMonitoringEnabled(false);
    stopRing();
    disposeStreamingPlayer();
    stopTimer();
}

std::shared_ptr<ZVChannelCallViewController> ZVChannelCallViewController::self() {
    // Used for button targets, weak captures and the player delegate; shared_from_this requires
    // that a shared_ptr already owns this screen.
    return std::static_pointer_cast<ZVChannelCallViewController>(shared_from_this());
}

// ---- Building

void ZVChannelCallViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    observeNotifications();
    // Routes the sound for the current proximity state before the first ring.
    sensorStateChange();
    // The view exists by now, so updateView does not return early, and dialling starts the ring,
    // the tick and proximity monitoring.
    setCallState(kCallStateDialling);
}

void ZVChannelCallViewController::setupViews() {
    const auto root = view();
    const gfx::Rect bounds = root->bounds();
    const double w = bounds.width(), h = bounds.height();
    root->setBackgroundColor(hex("131718", 0.9));

    // The face's pieces are kept as members so that updateView can show and hide them for each
    // state.
    ZVCallFace face = ZVCallFace::addTo(*root, hex("131718"));
    imageViewBg_ = face.background;
    viewShade_ = face.shade;
    labelNickname_ = face.nickname;
    imageViewHead_ = face.head;
    viewHeadRound_ = face.headRound;
    viewRadar_ = face.radar;
    labelCallTime_ = face.callTime;
    labelTalkingEnd_ = face.talkingEnd;
    // The author's avatar also fills the background; nothing loads when the post or its author is
    // missing.
    if (auto url = avatarUrl()) zor_setImageWithURL(imageViewBg_, *url, nullptr, 0, {});

    auto hangUp = gfx::Image::named("call_hangup_btn");
    // A missing image still leaves a 75×75 button. On a 375×667 view it sits at x = (375 − 75) / 2
    // = 150, y = 667 − 30 − 75 = 562.
    const gfx::Size reject = hangUp ? hangUp->size() : gfx::Size{75, 75};
    buttonReject_ = std::make_shared<ui::Button>();
    buttonReject_->setImage(hangUp);
    buttonReject_->setFrame(
        {(w - reject.width) / 2, h - 30 - reject.height, reject.width, reject.height});
    buttonReject_->addTarget(self(), &ZVChannelCallViewController::rejectCallAction,
                             ui::ControlEvents::TouchUpInside);
    root->addSubview(buttonReject_);

    // The tip is 230×32, centred, 12 points above the button: with the button at y 562 the tip
    // starts at 562 − 12 − 32 = 518.
    viewChangeRouteTip_ = std::make_shared<ui::View>(
        gfx::Rect{(w - 230) / 2, buttonReject_->frame().y() - 12 - 32, 230, 32});
    viewChangeRouteTip_->setBackgroundColor(hex("000000", 0.3));
    viewChangeRouteTip_->layer()->setCornerRadius(3);
    auto routeLabel = std::make_shared<ui::Label>(viewChangeRouteTip_->bounds());
    routeLabel->setFont(gfx::Font::systemFont(12));
    routeLabel->setTextColor(hex("404649"));
    routeLabel->setTextAlignment(gfx::TextAlignment::Center);
    routeLabel->setText("放到耳朵旁边，自动切换为听筒模式");
    viewChangeRouteTip_->addSubview(routeLabel);
    root->addSubview(viewChangeRouteTip_);
}

std::optional<std::string> ZVChannelCallViewController::avatarUrl() const {
    // Without a post or an author there is no URL, so callers skip loading the image.
    if (!postModel_ || !postModel_->userInfoSimple) return std::nullopt;
    return postModel_->userInfoSimple->avatarUrl;
}

void ZVChannelCallViewController::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ZVChannelCallViewController> weak = self();
    auto on = [&](const char* name, void (ZVChannelCallViewController::*method)()) {
        // Each observer holds only a weak pointer and a member-function pointer, so a notification
        // arriving after the screen is gone does nothing.
        tokens_.push_back(center.addObserver(name, {}, [weak, method](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*method)();
        }));
    };
    on(ui::kDeviceProximityStateDidChangeNotification,
       &ZVChannelCallViewController::sensorStateChange);
    on(ui::kApplicationDidBecomeActiveNotification,
       &ZVChannelCallViewController::appDidBecomeActiveNotification);
    on(ui::kApplicationWillResignActiveNotification,
       &ZVChannelCallViewController::appWillResignActiveNotification);
}

void ZVChannelCallViewController::viewWillAppear(bool animated) {
    // Hides navigation and status bars and keeps the device awake during the call;
    // viewWillDisappear undoes the same three settings.
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    ui::Application::shared().setStatusBarHidden(true);
    ui::Application::shared().setIdleTimerDisabled(true);
}

void ZVChannelCallViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    ui::Application::shared().setStatusBarHidden(false);
    ui::Application::shared().setIdleTimerDisabled(false);
}

// ---- States

void ZVChannelCallViewController::setCallState(unsigned state) {
    // There is no check for an unchanged state: setting the same state again reruns its entry
    // actions.
    callState_ = state;
    updateView();
}

void ZVChannelCallViewController::updateView() {
    // The labels and views exist only after setupViews has run.
    if (!isViewLoaded()) return;
    const auto* author = postModel_ ? postModel_->userInfoSimple.get() : nullptr;
    // Empty text when the post, the author or the nickname is missing.
    labelNickname_->setText(author ? author->nickName.value_or("") : "");
    if (auto url = avatarUrl()) zor_setImageWithURL(imageViewHead_, *url, nullptr, 0, {});
    // Every state starts from all of these hidden, so nothing from the previous state stays
    // visible.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             labelCallTime_, buttonReject_, labelTalkingEnd_, viewChangeRouteTip_, viewRadar_,
             viewHeadRound_})
        v->setHidden(true);
    auto& device = ui::Device::current();
    switch (callState_) {
        case kCallStateDialling:
            labelTalkingEnd_->setText("正在来电...");
            for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                     labelTalkingEnd_, buttonReject_, viewRadar_})
                v->setHidden(false);
            playRing();
            startTimer();
            // Dialling starts the tick, which measures kDialTime from startTime_.
            device.setProximityMonitoringEnabled(true);
            break;
        case kCallStateTalking:
            for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
                     labelCallTime_, buttonReject_, viewChangeRouteTip_, viewRadar_})
                v->setHidden(false);
            ui::Application::shared().setIdleTimerDisabled(true);
            // Talking stops the ring and restarts the tick, which resets startTime_; playCall
            // starts the recording whose progress the tick shows.
            stopRing();
            device.setProximityMonitoringEnabled(true);
            startTimer();
            playCall();
            break;
        case kCallStateEnded:
            labelTalkingEnd_->setText("通话结束");
            labelTalkingEnd_->setHidden(false);
            viewHeadRound_->setHidden(false);
            ui::Application::shared().setIdleTimerDisabled(false);
            // The tick keeps running after the end, so within one kTick it moves the screen on to
            // closing.
            stopRing();
            disposeStreamingPlayer();
            device.setProximityMonitoringEnabled(false);
            break;
        case kCallStateClosing: {
            labelTalkingEnd_->setHidden(false);
            // Stopping the tick here means no later state change can come from it.
            stopTimer();
            // Held until it has run, so the screen closes even when nobody else keeps it.
            auto screen = self();
            foundation::dispatchAfter(kCloseDelay, foundation::DispatchQueue::main(),
                                      [screen] { screen->closeAction(); });
            break;
        }
        default:
            break;
    }
}

// ---- Timer

void ZVChannelCallViewController::startTimer() {
    // Stops any earlier tick first so only one ever runs.
    stopTimer();
    startTime_ = foundation::RunLoop::main().now();
    std::weak_ptr<ZVChannelCallViewController> weak = self();
    // Repeats every kTick seconds; the callback holds a weak pointer and does nothing once the
    // screen is gone.
    timer_ = foundation::Timer::scheduled(kTick, true, [weak](foundation::Timer&) {
        if (auto screen = weak.lock()) screen->timerAction();
    });
}

void ZVChannelCallViewController::stopTimer() {
    // The timer is invalidated before the pointer is dropped; with no timer this does nothing.
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ZVChannelCallViewController::timerAction() {
    switch (callState_) {
        case kCallStateTalking: {
            // The progress is truncated to whole seconds before formatting, e.g. 65.8 becomes 65;
            // with no player it reads 0.
            const double progress = audioPlayer_ ? audioPlayer_->progress() : 0;
            labelCallTime_->setText(ZVHelp::secondFormat(static_cast<long>(progress)));
            break;
        }
        case kCallStateDialling:
            // With kDialTime 2.0 and kTick 0.1, talking starts at about the twentieth tick.
            if (foundation::RunLoop::main().now() - startTime_ >= kDialTime)
                setCallState(kCallStateTalking);
            break;
        case kCallStateEnded:
            // The ended state stays on screen for one tick before closing begins.
            setCallState(kCallStateClosing);
            break;
        default:
            break;
    }
}

// ---- Sound

void ZVChannelCallViewController::playRing() {
    // The ring repeats kRingLoops times; the player is kept so stopRing can stop it.
    player_ = playCallRing(kRingLoops);
}

void ZVChannelCallViewController::stopRing() {
    if (player_) player_->stop();
    player_.reset();
}

std::string ZVChannelCallViewController::recordingUrl() const {
    if (!postModel_) return {};
    std::error_code ec;
    if (const auto& path = postModel_->localResourcePath;
        path && !path->empty() && std::filesystem::exists(*path, ec))
        return "file://" + *path;
    // With no local file it falls back to the resource URL, or to empty text when there is none.
    return postModel_->resourceUrl.value_or("");
}

void ZVChannelCallViewController::playCall() {
    // Any earlier player is disposed first, so that its finish cannot reach this screen.
    disposeStreamingPlayer();
    audioPlayer_ = makeVoiceStreamingPlayer(
        std::static_pointer_cast<av::StreamingAudioPlayerDelegate>(self()));
    // Without any recording the player reports an end at once, which ends the call.
    audioPlayer_->play(recordingUrl());
}

void ZVChannelCallViewController::disposeStreamingPlayer() {
    if (!audioPlayer_) return;
    // Cleared first: the disposal would otherwise come back as a finish.
    audioPlayer_->setDelegate({});
    audioPlayer_->dispose();
    audioPlayer_.reset();
}

void ZVChannelCallViewController::didFinishPlaying(av::StreamingAudioPlayer& player,
                                                   const std::string&, av::StreamingStopReason,
                                                   double, double) {
    // Ignores a finish from a player that is no longer the current one.
    if (&player != audioPlayer_.get()) return;
    ui::Device::current().setProximityMonitoringEnabled(false);
    // A finish in any other state only turns proximity monitoring off.
    if (callState_ == kCallStateTalking) setCallState(kCallStateEnded);
}

void ZVChannelCallViewController::sensorStateChange() {
    routeCallSoundByProximity();
}

void ZVChannelCallViewController::appWillResignActiveNotification() {
    if (audioPlayer_) audioPlayer_->pause();
}

void ZVChannelCallViewController::appDidBecomeActiveNotification() {
    // Resumes only when av::isRunning says the player's state is running; otherwise the pause
    // stays.
    if (audioPlayer_ && av::isRunning(audioPlayer_->state())) audioPlayer_->resume();
}

// ---- Hang-up and leaving

void ZVChannelCallViewController::rejectCallAction() {
    // While dialling there is no talk to end, so the screen closes at once; in any other state it
    // goes through ended, which shows the end text before closing.
    if (callState_ == kCallStateDialling)
        closeAction();
    else
        setCallState(kCallStateEnded);
}

void ZVChannelCallViewController::closeAction() {
    // Reached from the hang-up button and from the delayed close; closed_ lets only the first call
    // act.
    if (closed_) return;
    closed_ = true;
    stopRing();
    disposeStreamingPlayer();
    stopTimer();
    dismissViewController(true);
}
