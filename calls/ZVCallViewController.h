#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/av/AudioPlayer.h"
#include "platform/av/MuteSwitchDetector.h"
#include "platform/av/StreamingAudioPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/share/ShareService.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "ui/QJShareActivity.h"
#include "ui/ZVMessageRespondDelegate.h"
#include "ui/ZVTextInputView.h"

class ZVGiftSendModel;
class ZVGiftSendView;
class ZVGiftView;
class ZVLikeUnit;
class ZVMessage;
class ZVRadarView;

namespace av {
class Player;
}
namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class PlayerLayer;
class View;
}  // namespace ui

// A received voice or video message replayed as a phone call: an incoming
// call rings until answered (15 s at most), an outgoing one dials for 2 s, the
// recording plays as the talk and the call ends on an end page. Each step is
// reported to the messaging core as the message's voice-process status.
// Created and presented only by the shell's "OpenCall" handler. Main thread;
// the repeating update timer keeps the screen alive until it leaves.
//
// One source per concern: states and leaving here, sound and picture in
// ZVCallViewController+Media.cpp, what the user does on the end page in
// ZVCallViewController+Actions.cpp.
class ZVCallViewController : public ZVBaseViewController,
                             public av::AudioPlayerDelegate,
                             public av::StreamingAudioPlayerDelegate,
                             public av::MuteSwitchDetectorDelegate,
                             public QJShareActivityDelegate,
                             public ZVTextInputViewDelegate,
                             public ui::ActionSheetDelegate,
                             public kits::ShareFinishedDelegate {
  public:
    // The like button keeps where the finger left it: the burst starts there.
    class LikeButton : public ui::Button {
      public:
        using ui::Button::Button;
        // Bounds coordinates; the centre before any touch.
        gfx::Point lastTouchPoint() const;
        void endTrackingWithTouch(const ui::Touch* touch, const ui::Event* event) override;

      private:
        std::optional<gfx::Point> lastTouchPoint_;
    };

    enum CallState : unsigned {
        kCallStateNone = 0,
        kCallStateRinging = 1,
        kCallStateDialling = 2,
        kCallStateTalking = 3,
        kCallStateEnded = 4,
        kCallStateClosed = 5,
    };
    // Voice-process statuses sent to the messaging core.
    static constexpr long long kStatusCalling = 1, kStatusTalking = 2, kStatusClosedEarly = 3,
                               kStatusClosed = 5;
    static constexpr double kRingTimeout = 15.0, kDialTime = 2.0, kTick = 0.1,
                            kVibrationInterval = 1.3;
    static constexpr int kRingLoops = 10;
    // The replay tip fades in, stays, fades out; the gift panel rises.
    static constexpr double kTipFade = 0.3, kTipHold = 3.0, kGiftRise = 0.3;

    ZVCallViewController(std::shared_ptr<ZVMessage> message, bool isCallIn,
                         std::weak_ptr<ZVMessageRespondDelegate> delegate);
    ~ZVCallViewController() override;

    // Opens the call through "OpenCall". Nothing for no message; a voice
    // message without its local file shows "出错：电话文件不存在!" instead.
    static void showVoiceCall(const std::shared_ptr<ZVMessage>& message, bool isCallIn,
                              const std::shared_ptr<ZVMessageRespondDelegate>& delegate,
                              bool needPreCall);

    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    bool isCallIn() const { return isCallIn_; }
    std::shared_ptr<ZVMessageRespondDelegate> delegate() const { return delegate_.lock(); }
    bool isVideo() const { return isVideo_; }
    bool isEventVoice() const { return isEventVoice_; }
    bool isStranger() const { return isStranger_; }

    unsigned callState() const { return callState_; }
    // Stores the state, redraws the screen for it and runs its entry actions,
    // also when it is the state already.
    void setCallState(unsigned state);

    // Likes given since the screen last disappeared; told to the delegate then.
    long long likeCount() const { return likeCount_; }
    void setLikeCount(long long count) { likeCount_ = count; }

    bool isMuted() const { return isMuted_; }
    bool isUseStreamingPlayer() const { return isUseStreamingPlayer_; }
    const std::shared_ptr<av::AudioPlayer>& player() const { return player_; }
    const std::shared_ptr<av::StreamingAudioPlayer>& audioPlayer() const { return audioPlayer_; }
    const std::shared_ptr<av::Player>& videoPlayer() const { return videoPlayer_; }
    const std::shared_ptr<ui::PlayerLayer>& videoPlayerLayer() const { return videoPlayerLayer_; }

    // Elements.
    const std::shared_ptr<ui::ImageView>& imageViewBackground() const { return imageViewBg_; }
    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::View>& viewHeadRound() const { return viewHeadRound_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelCallTime() const { return labelCallTime_; }
    const std::shared_ptr<ui::Label>& labelTalkingEnd() const { return labelTalkingEnd_; }
    const std::shared_ptr<ZVRadarView>& viewRadar() const { return viewRadar_; }
    const std::shared_ptr<ui::View>& viewSpace() const { return viewSpace_; }
    const std::shared_ptr<ui::Button>& buttonReceive() const { return buttonReceive_; }
    const std::shared_ptr<ui::Button>& buttonReject() const { return buttonReject_; }
    const std::shared_ptr<ui::View>& viewChangeRouteTip() const { return viewChangeRouteTip_; }
    const std::shared_ptr<ui::Button>& buttonClose() const { return buttonClose_; }
    const std::shared_ptr<ui::Button>& buttonGift() const { return buttonGift_; }
    const std::shared_ptr<ui::Button>& buttonShare() const { return buttonShare_; }
    const std::shared_ptr<ui::Button>& buttonMore() const { return buttonMore_; }
    const std::shared_ptr<ui::Button>& buttonFollow() const { return buttonFollow_; }
    const std::shared_ptr<ui::Button>& buttonReplay() const { return buttonReplay_; }
    const std::shared_ptr<ui::Button>& buttonReply() const { return buttonReply_; }
    const std::shared_ptr<ui::Button>& buttonLike() const { return buttonLike_; }
    // The queue of gift banners, shown from the first drawing.
    const std::shared_ptr<ZVGiftSendView>& giftSendView() const { return giftSendView_; }
    // The first-call tip overlay; none until an incoming call showed it.
    const std::shared_ptr<ui::View>& viewFirstCallTip() const { return viewFirstCallTip_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // Actions of the answer, hang-up and close buttons.
    void receiveAction();
    void rejectAction();
    // Leaves the screen: status 3 while ringing or dialling, else 5; once.
    void closeAction();

    // Sound and picture (ZVCallViewController+Media.cpp).
    void playRing();
    void startCallInRing();
    void vibrate();
    void beginDetection();
    void playCall();
    void sensorStateChange();
    void appWillResignActiveNotification();
    void appDidBecomeActiveNotification();
    void isMuted(bool muted) override;
    void audioPlayerDidFinishPlaying(av::AudioPlayer& player, bool successfully) override;
    void didFinishPlaying(av::StreamingAudioPlayer& player, const std::string& itemId,
                          av::StreamingStopReason reason, double progress,
                          double duration) override;

    // End-page actions (ZVCallViewController+Actions.cpp).
    // Talks again once a share allowed it; a voice event or video before that
    // only shows the tip pointing at the share button.
    void replayAction();
    void replyAction();
    void didEndTagInput(ZVTextInputView& inputView, const std::string& text) override;
    void likeAction(LikeButton& sender);
    // The caller's home page, where following happens.
    void followAction();
    void homePageAction();
    void giftAction();
    // A tap on the screen closes the gift panel; one on the panel is the panel's.
    void closeGiftView(ui::GestureRecognizer& tap);
    void showPurchaseViewController();
    void shareAction();
    void didClickOnShareButton(long shareType) override;
    void didClickButtonAtIndex(long index) override;
    void moreAction();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void reportStrange();
    void rejectAllCall();
    void didFinishSharing(const kits::ShareResponse& response) override;

    // The like emitter, made when the view loads.
    ZVLikeUnit* likeUnit() const { return likeUnit_.get(); }
    const std::shared_ptr<ZVTextInputView>& textInputView() const { return textInputView_; }
    // The last share panel opened; it may have closed since.
    const std::shared_ptr<QJShareActivity>& shareActivity() const { return shareActivity_; }
    std::shared_ptr<ZVGiftView> giftView() const { return giftView_.lock(); }

  private:
    std::shared_ptr<ZVCallViewController> self();
    void buildElements();
    void observeNotifications();
    void updateView();
    void enterState(unsigned state);
    void startTimer();
    void stopTimer();
    void tick();
    void showFirstCallTip();
    void hiddenFirstCallTip();
    void queryGiftHistory();
    void giftHistoryArrived(std::vector<std::shared_ptr<ZVGiftSendModel>> list);
    void placeEndButtons();
    void relationshipChanged(const foundation::Notification& notification);

    // The end of the voice or of the call's own video.
    void mediaDidEnd();
    void stopRing();
    void disposeStreamingPlayer();
    void removeVideo(bool release);
    void setProximityMonitoring(bool on);
    void observeVideoEnd();
    void videoPlayEnd();

    // Actions.
    void setupActions();
    // The more menu and the share panel's extra buttons: block and report for a
    // stranger, report otherwise; the cancel index does nothing.
    void blockOrReport(long index);
    void showReplayTip();
    void shareWithType(long shareType);
    void shareSucceeded();

    std::shared_ptr<ZVMessage> message_;
    bool isCallIn_ = false;
    std::weak_ptr<ZVMessageRespondDelegate> delegate_;
    bool isVideo_ = false;
    bool isEventVoice_ = false;
    bool isStranger_ = false;
    unsigned callState_ = kCallStateNone;
    bool left_ = false;
    long long likeCount_ = 0;

    std::shared_ptr<foundation::Timer> timer_;
    double startTime_ = 0;
    std::shared_ptr<foundation::Timer> vibrationTimer_;

    bool isMuted_ = false;
    bool isUseStreamingPlayer_ = false;
    std::shared_ptr<av::AudioPlayer> player_;
    std::shared_ptr<av::StreamingAudioPlayer> audioPlayer_;
    std::shared_ptr<av::Player> videoPlayer_;
    std::shared_ptr<ui::PlayerLayer> videoPlayerLayer_;
    foundation::NotificationCenter::Token videoEndToken_;
    std::vector<foundation::NotificationCenter::Token> tokens_;

    std::shared_ptr<ui::ImageView> imageViewBg_;
    std::shared_ptr<ui::View> viewShade_;
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::View> viewHeadRound_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelCallTime_;
    std::shared_ptr<ui::Label> labelTalkingEnd_;
    std::shared_ptr<ZVRadarView> viewRadar_;
    std::shared_ptr<ui::View> viewSpace_;
    std::shared_ptr<ui::Button> buttonReceive_;
    std::shared_ptr<ui::Button> buttonReject_;
    std::shared_ptr<ui::View> viewChangeRouteTip_;
    std::shared_ptr<ui::Button> buttonClose_;
    std::shared_ptr<ui::Button> buttonGift_;
    std::shared_ptr<ui::Button> buttonShare_;
    std::shared_ptr<ui::Button> buttonMore_;
    std::shared_ptr<ui::Button> buttonFollow_;
    std::shared_ptr<ui::Button> buttonReplay_;
    std::shared_ptr<ui::Button> buttonReply_;
    std::shared_ptr<ui::Button> buttonLike_;
    std::shared_ptr<ZVGiftSendView> giftSendView_;
    std::shared_ptr<ui::View> viewFirstCallTip_;

    std::unique_ptr<ZVLikeUnit> likeUnit_;
    std::shared_ptr<ZVTextInputView> textInputView_;
    std::shared_ptr<QJShareActivity> shareActivity_;
    std::weak_ptr<ZVGiftView> giftView_;
};
