#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/av/AudioFormat.h"
#include "platform/av/AudioPlayer.h"
#include "platform/av/AudioRecorder.h"

namespace foundation {
class Timer;
struct Notification;
}  // namespace foundation
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class ZVPublishAudioDelegate {
  public:
    virtual ~ZVPublishAudioDelegate() = default;
    // The recorded file and its duration in milliseconds, from the screen that
    // recorded it (either voice recording screen); the answer is not used.
    virtual unsigned long onPublishAudio(ZVBaseViewController& screen,
                                         const std::string& recordFilePath,
                                         std::int64_t recordDuration) = 0;
};

// The modal "录语音" screen: records one voice clip (AAC in M4A, 8000 Hz,
// two channels) into one file for the life of the screen, plays it back,
// records it again, and hands the file and its length to the delegate on
// "发送". It holds back simulated calls and keeps the display awake while
// it shows. Main thread only.
class ZVPublishAudioViewController : public ZVBaseViewController,
                                     public av::AudioRecorderDelegate,
                                     public av::AudioPlayerDelegate {
  public:
    enum RecordState : std::uint64_t { Idle = 0, Recording = 1, Recorded = 2 };
    static constexpr double kClockInterval = 0.01;
    static constexpr const char* kRecordFailedText = "无法录音，请稍后再试";

    ZVPublishAudioViewController();
    ~ZVPublishAudioViewController() override;

    std::shared_ptr<ZVPublishAudioDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPublishAudioDelegate> d) { delegate_ = std::move(d); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Controls.
    virtual void startRecordAction();
    virtual void pauseRecordAction();
    virtual void playAction();
    void rerecordAction();
    virtual void publishAction();
    virtual void cancelAction();
    void appWillResignActiveNotification(const foundation::Notification& notification);

    void audioPlayerDidFinishPlaying(av::AudioPlayer& player, bool successfully) override;

    std::uint64_t recordState() const { return recordState_; }
    void setRecordState(std::uint64_t state);
    const std::string& recordingFilePath() const { return recordingFilePath_; }
    double recordInterval() const { return recordInterval_; }
    const std::shared_ptr<av::AudioRecorder>& recorder() const { return recorder_; }
    const std::shared_ptr<av::AudioPlayer>& player() const { return player_; }
    const std::shared_ptr<ui::Label>& labelRecordTime() const { return labelRecordTime_; }
    const std::shared_ptr<ui::Label>& labelPlayTime() const { return labelPlayTime_; }
    const std::shared_ptr<ui::ImageView>& imageViewRotation() const { return imageViewRotation_; }
    const std::shared_ptr<ui::Button>& buttonStartRecord() const { return buttonStartRecord_; }
    const std::shared_ptr<ui::Button>& buttonStopRecord() const { return buttonStopRecord_; }
    const std::shared_ptr<ui::Button>& buttonPlay() const { return buttonPlay_; }
    const std::shared_ptr<ui::Button>& buttonRerecord() const { return buttonRerecord_; }

    // What every voice recording screen records.
    static av::AudioSettings recordSettings();

  protected:
    template <class T>
    std::shared_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    // The clip that play plays.
    virtual const std::string& playbackFilePath() const { return recordingFilePath_; }
    // Where the running clock starts counting from, in seconds.
    virtual double clockOffset() const;
    virtual void setupView();
    virtual void updateView();
    virtual void makeFilePaths();

    // A recorder on the path that is recording, or none after a type-1
    // banner: then nothing was recorded and the state stays.
    std::shared_ptr<av::AudioRecorder> startRecorder(std::shared_ptr<av::AudioRecorder> recorder,
                                                     const std::string& path);
    static void showRecordFailure();
    // "mm:ss" of whole seconds; minutes are not wrapped at 60.
    static std::string clockText(double elapsed);
    void askForMicrophoneIfRefused();
    void startProgressTimer();
    void stopProgressTimer();
    void updateProgress();
    void clearProgress();
    double now() const;
    void hand(const std::string& path);
    // The yellow area above the control panel, and the panel.
    gfx::Rect stageFrame() const;
    gfx::Rect panelFrame() const;
    std::shared_ptr<ui::View> disc(double diameter, const char* colour, gfx::Point centre);
    void addClocks(gfx::Point centre);
    std::shared_ptr<ui::Button> imageButton(const char* image,
                                            void (ZVPublishAudioViewController::*action)());

    std::weak_ptr<ZVPublishAudioDelegate> delegate_;
    std::uint64_t recordState_ = Idle;
    std::shared_ptr<av::AudioRecorder> recorder_;
    std::shared_ptr<av::AudioPlayer> player_;
    std::string recordingFilePath_;
    double startTime_ = 0;
    std::shared_ptr<foundation::Timer> recordTimer_;
    double recordInterval_ = 0;
    std::shared_ptr<ui::Button> buttonStartRecord_, buttonStopRecord_, buttonPlay_, buttonRerecord_;
    std::shared_ptr<ui::Label> labelRecordTime_, labelPlayTime_;
    std::shared_ptr<ui::ImageView> imageViewRotation_;
    std::shared_ptr<ui::View> navBarHairlineImageView_;
};
