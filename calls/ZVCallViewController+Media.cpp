// Sound and picture of the call: the ring tone or silent-mode vibration, the
// voice or video of the talk, the route that follows the proximity sensor,
// the application's background, the end of the media and the clean-up.
#include <filesystem>
#include <iostream>

#include "calls/ZVCallFace.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVVoiceStreamingPlayer.h"
#include "messaging/ZVMessage.h"
#include "platform/av/AudioSession.h"
#include "platform/av/SystemSound.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Device.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/View.h"
#include "ui/ZVLikeUnit.h"

// Turns everything off so nothing keeps playing, vibrating or firing once the screen goes: the
// proximity sensor, the ring or voice player, the streaming player and both timers.
ZVCallViewController::~ZVCallViewController() {
    ui::Device::current().setProximityMonitoringEnabled(false);
    if (player_) player_->stop();
    disposeStreamingPlayer();
    stopTimer();
    if (vibrationTimer_) vibrationTimer_->invalidate();
}

// ---- Ringing

void ZVCallViewController::playRing() {
    // The ring player takes player_, the same slot the voice file player uses later.
    player_ = playCallRing(kRingLoops);
}

// When not muted, the ring plays. When muted, a repeating vibration timer starts; any earlier one
// is invalidated first so only one runs, and it holds the screen only weakly.
void ZVCallViewController::startCallInRing() {
    if (!isMuted_) {
        playRing();
        return;
    }
    if (vibrationTimer_) vibrationTimer_->invalidate();
    std::weak_ptr<ZVCallViewController> weak = self();
    vibrationTimer_ =
        foundation::Timer::scheduled(kVibrationInterval, true, [weak](foundation::Timer&) {
            if (auto screen = weak.lock()) screen->vibrate();
        });
}

// Each tick vibrates while the call rings. The first tick after the state leaves ringing stops and
// drops the timer.
void ZVCallViewController::vibrate() {
    if (callState_ == kCallStateRinging) {
        av::SystemSound::play(av::SystemSound::kVibrate);
        return;
    }
    if (vibrationTimer_) vibrationTimer_->invalidate();
    vibrationTimer_.reset();
}

// The answer comes back later through isMuted.
void ZVCallViewController::beginDetection() {
    auto& detector = av::MuteSwitchDetector::sharedInstance();
    detector.setDelegate(std::static_pointer_cast<av::MuteSwitchDetectorDelegate>(self()));
    detector.detectMuteSwitch();
}

void ZVCallViewController::isMuted(bool muted) {
    isMuted_ = muted;
    // An answer that comes after the call was answered or closed starts nothing.
    if (callState_ == kCallStateRinging) startCallInRing();
}

void ZVCallViewController::stopRing() {
    if (player_) player_->stop();
}

// ---- The talk

void ZVCallViewController::playCall() {
    if (!message_) return;
    // The error_code overload keeps exists from throwing when the path cannot be checked.
    std::error_code ec;
    const std::string path = message_->resourcePath.value_or("");
    const bool haveFile = !path.empty() && std::filesystem::exists(path, ec);
    if (isVideo_) {
        // A local file is used as a file URL, percent-decoded when decoding succeeds. Without the
        // file, the remote URL is used.
        const std::string url = haveFile
                                    ? "file://" + foundation::percentDecode(path).value_or(path)
                                    : message_->resourceUrl.value_or("");
        // Any earlier video layer is taken off before the new one fills the view's bounds. The end
        // observer is set before play so the end is never missed.
        if (videoPlayerLayer_) videoPlayerLayer_->removeFromSuperlayer();
        videoPlayer_ = av::Player::create(av::PlayerItem::create(url));
        videoPlayerLayer_ = ui::PlayerLayer::playerLayer(videoPlayer_);
        videoPlayerLayer_->setVideoGravity(ui::VideoGravity::ResizeAspect);
        videoPlayerLayer_->setFrame(view()->bounds());
        videoPlayerLayer_->setBackgroundColor(gfx::Color::clear());
        view()->layer()->addSublayer(videoPlayerLayer_);
        observeVideoEnd();
        videoPlayer_->play();
        return;
    }
    // An .aac path goes to the streaming player. The previous one is disposed first so that its
    // finish is not reported.
    if (std::filesystem::path(path).extension() == ".aac") {
        isUseStreamingPlayer_ = true;
        disposeStreamingPlayer();
        audioPlayer_ = makeVoiceStreamingPlayer(
            std::static_pointer_cast<av::StreamingAudioPlayerDelegate>(self()));
        audioPlayer_->play("file://" + path);
        return;
    }
    isUseStreamingPlayer_ = false;
    // A file that cannot be opened plays nothing: the talk goes on until hung up.
    player_ = av::AudioPlayer::create(path);
    if (!player_) return;
    player_->setVolume(1.0f);
    player_->setDelegate(std::static_pointer_cast<av::AudioPlayerDelegate>(self()));
    player_->prepareToPlay();
    player_->play();
}

// Only the call's own item ends the call: a video ending on another screen
// meanwhile changes nothing.
void ZVCallViewController::observeVideoEnd() {
    std::weak_ptr<ZVCallViewController> weak = self();
    videoEndToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        av::kPlayerItemDidPlayToEndTimeNotification, videoPlayer_->currentItem(),
        [weak](const foundation::Notification&) {
            if (auto screen = weak.lock()) screen->videoPlayEnd();
        });
}

void ZVCallViewController::videoPlayEnd() {
    mediaDidEnd();
}

// With release false only the layer is detached and the player is kept, as at the end of the
// media. With true the player is also paused and the player, the layer and the end observer are
// dropped.
void ZVCallViewController::removeVideo(bool release) {
    if (videoPlayerLayer_) videoPlayerLayer_->removeFromSuperlayer();
    if (!release) return;
    if (videoPlayer_) videoPlayer_->pause();
    videoPlayer_.reset();
    videoPlayerLayer_.reset();
    videoEndToken_.reset();
}

// With no streaming player there is nothing to dispose.
void ZVCallViewController::disposeStreamingPlayer() {
    if (!audioPlayer_) return;
    // Cleared first: the disposal would otherwise come back as a finish.
    audioPlayer_->setDelegate({});
    audioPlayer_->dispose();
}

void ZVCallViewController::audioPlayerDidFinishPlaying(av::AudioPlayer& player, bool) {
    // Finishes from any player other than the current one are ignored.
    if (&player != player_.get()) return;
    setProximityMonitoring(false);
    mediaDidEnd();
}

void ZVCallViewController::didFinishPlaying(av::StreamingAudioPlayer& player, const std::string&,
                                            av::StreamingStopReason, double, double) {
    if (&player != audioPlayer_.get()) return;
    setProximityMonitoring(false);
    mediaDidEnd();
}

// A message sent by this user closes the screen at once. Only a talking call then moves to ended:
// the video layer is detached but its player kept, and the timer stops.
void ZVCallViewController::mediaDidEnd() {
    if (message_ && message_->isSendFromMe) closeAction();
    if (callState_ != kCallStateTalking) return;
    if (isVideo_) removeVideo(false);
    stopTimer();
    setCallState(kCallStateEnded);
}

// ---- Route and background

void ZVCallViewController::setProximityMonitoring(bool on) {
    ui::Device::current().setProximityMonitoringEnabled(on);
}

// Each sensor change routes the sound again by the device's current proximity state.
void ZVCallViewController::sensorStateChange() {
    routeCallSoundByProximity();
}

void ZVCallViewController::appWillResignActiveNotification() {
    if (audioPlayer_) audioPlayer_->pause();
}

void ZVCallViewController::appDidBecomeActiveNotification() {
    // Resumes only when av::isRunning holds for the player's state, so a player that has stopped
    // stays stopped.
    if (audioPlayer_ && av::isRunning(audioPlayer_->state())) audioPlayer_->resume();
}
