#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AudioPlayer.h"
#include "platform/av/StreamingAudioPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

class ZVPostModel;
class ZVRadarView;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// A channel's voice post played as a call from its author: it dials for two
// seconds with the ring, plays the recording as the talk with a running call
// time, and closes itself one second after the recording ends or the viewer
// hangs up. It only plays: no server requests, no analytics. Presented
// modally by the channel page. Main thread; the repeating tick keeps the
// screen alive until it is invalidated, which every way of closing does.
class ZVChannelCallViewController : public ui::ViewController,
                                    public av::StreamingAudioPlayerDelegate {
  public:
    // The call states of the call screen, plus its own closing.
    enum CallState : unsigned {
        kCallStateDialling = 2,
        kCallStateTalking = 3,
        kCallStateEnded = 4,
        kCallStateClosing = 5,
    };
    static constexpr double kDialTime = 2.0, kTick = 0.1, kCloseDelay = 1.0;
    static constexpr int kRingLoops = 10;

    // Keeps the post; nothing else happens until the view loads.
    explicit ZVChannelCallViewController(std::shared_ptr<ZVPostModel> voicePost);
    ~ZVChannelCallViewController() override;

    const std::shared_ptr<ZVPostModel>& postModel() const { return postModel_; }

    unsigned callState() const { return callState_; }
    // Stores the state and redraws the screen for it, running its entry actions.
    void setCallState(unsigned state);

    const std::shared_ptr<ui::ImageView>& imageViewBackground() const { return imageViewBg_; }
    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::View>& viewHeadRound() const { return viewHeadRound_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Button>& buttonReject() const { return buttonReject_; }
    const std::shared_ptr<ZVRadarView>& viewRadar() const { return viewRadar_; }
    const std::shared_ptr<ui::Label>& labelCallTime() const { return labelCallTime_; }
    const std::shared_ptr<ui::Label>& labelTalkingEnd() const { return labelTalkingEnd_; }
    const std::shared_ptr<ui::View>& viewChangeRouteTip() const { return viewChangeRouteTip_; }
    // The ring tone; none once the talk has started.
    const std::shared_ptr<av::AudioPlayer>& player() const { return player_; }
    // The recording's player; none before the talk.
    const std::shared_ptr<av::StreamingAudioPlayer>& audioPlayer() const { return audioPlayer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // The hang-up button: closes at once while dialling, else ends the talk.
    void rejectCallAction();
    // Stops every sound and the tick and dismisses the screen; once.
    void closeAction();

    void sensorStateChange();
    void appWillResignActiveNotification();
    void appDidBecomeActiveNotification();
    void didFinishPlaying(av::StreamingAudioPlayer& player, const std::string& itemId,
                          av::StreamingStopReason reason, double progress,
                          double duration) override;

  private:
    std::shared_ptr<ZVChannelCallViewController> self();
    void setupViews();
    void observeNotifications();
    void updateView();
    void startTimer();
    void stopTimer();
    void timerAction();
    void playRing();
    void stopRing();
    void playCall();
    void disposeStreamingPlayer();
    std::optional<std::string> avatarUrl() const;
    // The local file when it is there, else the post's resource URL; may be empty.
    std::string recordingUrl() const;

    std::shared_ptr<ZVPostModel> postModel_;
    unsigned callState_ = 0;
    bool closed_ = false;
    std::shared_ptr<foundation::Timer> timer_;
    double startTime_ = 0;
    std::shared_ptr<av::AudioPlayer> player_;
    std::shared_ptr<av::StreamingAudioPlayer> audioPlayer_;
    std::vector<foundation::NotificationCenter::Token> tokens_;

    std::shared_ptr<ui::ImageView> imageViewBg_;
    std::shared_ptr<ui::View> viewShade_;
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::View> viewHeadRound_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Button> buttonReject_;
    std::shared_ptr<ZVRadarView> viewRadar_;
    std::shared_ptr<ui::Label> labelCallTime_;
    std::shared_ptr<ui::Label> labelTalkingEnd_;
    std::shared_ptr<ui::View> viewChangeRouteTip_;
};
