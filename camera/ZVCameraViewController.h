#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "media/ZVAudioRecoder.h"
#include "platform/av/AudioPlayer.h"
#include "platform/av/PipelineMovieWriter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"

namespace av {
class ChannelMultiplierFilter;
class ExportSession;
class PipelineCamera;
class PipelineFilter;
class PipelineFilterGroup;
class SkinSmoothingFilter;
}  // namespace av
namespace foundation {
class DispatchQueue;
class Timer;
}  // namespace foundation
namespace ui {
class Animation;
class Button;
class Label;
class Layer;
class PipelineView;
class ProgressHUD;
class Slider;
class View;
}  // namespace ui
class ZVMultipleProgressView;
class ZVRemix;
class ZVAudioItem;
class ZVVideoItem;

// One recorded segment while its picture and its voice are being produced.
// Half states: 0 not started, 1 being produced, 2 failed, 3 ready.
struct ZVCameraPieceInfo {
    static constexpr int kNotStarted = 0;
    static constexpr int kProducing = 1;
    static constexpr int kFailed = 2;
    static constexpr int kReady = 3;
    static constexpr int kPending = 0;
    static constexpr int kCommitted = 2;

    int videoItemStatus = kNotStarted;
    int audioItemStatus = kNotStarted;
    int status = kPending;
    // The segment's raw movie file.
    std::string recordFileUrl;
    std::shared_ptr<ZVVideoItem> videoItem;
    std::shared_ptr<ZVAudioItem> audioItem;
};

// The record screen: a short video recorded in segments under the live smoothing filter, each
// segment's picture cropped square and paired with its own voice in the remix; every screen
// holds a stored draft from its creation, closes keeping or discarding it, and can import a
// library video straight to publishing. Main thread only, except the pipeline and writer
// callbacks, which hop to the main queue first.
class ZVCameraViewController : public ZVBaseViewController,
                               public ui::AlertViewDelegate,
                               public av::PipelineMovieWriterDelegate,
                               public ZVAudioRecoderDelegate,
                               public av::AudioPlayerDelegate,
                               public ui::ImagePickerControllerDelegate {
  public:
    static constexpr double kMaxRecordSeconds = 180;
    static constexpr double kMinRecordSeconds = 6;

    // ===== Opening, drafts, closing, guide and import
    // (ZVCameraViewController+Entries.cpp) =====

    // A new recording: a new remix, stored at once as a draft row.
    ZVCameraViewController();
    ~ZVCameraViewController() override;

  private:
    struct FromDraft {
        explicit FromDraft() = default;
    };

  public:
    // Reached through initWithRemix / initWithRewardId: a stored remix taken as it is, or a
    // new one for the reward.
    ZVCameraViewController(FromDraft, std::shared_ptr<ZVRemix> remix, bool isInitWithRemix);
    // The largest file the import takes.
    static constexpr std::uint64_t kMaxImportBytes = 100ull * 1024 * 1024;
    static constexpr long long kGuideSentenceCount = 7;
    // Continues the draft (none: a new recording).
    static std::shared_ptr<ZVCameraViewController> initWithRemix(std::shared_ptr<ZVRemix> remix);
    // Records for the reward.
    static std::shared_ptr<ZVCameraViewController> initWithRewardId(
        std::optional<long long> rewardId);

    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }
    std::optional<long long> rewardId() const { return rewardId_; }
    long long tag() const { return tag_; }
    void setTag(long long tag) { tag_ = tag; }
    bool isInitWithRemix() const { return isInitWithRemix_; }
    // Opened by the square's sign-in gate on a first start.
    bool isNewUserGuide() const { return isNewUserGuide_; }
    void setIsNewUserGuide(bool guide) { isNewUserGuide_ = guide; }
    bool manualExitForDone() const { return manualExitForDone_; }
    void setManualExitForDone(bool on) { manualExitForDone_ = on; }
    long long tipIndex() const { return tipIndex_; }
    std::shared_ptr<ui::Label> labelTip() const { return labelTip_.lock(); }
    std::shared_ptr<ui::View> viewStartTip() const { return viewStartTip_.lock(); }
    const std::shared_ptr<av::ExportSession>& session() const { return session_; }

    // Rebuilds the segments of the remix it was opened on.
    void initDataWithRemix();
    void closeButtonPressed();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void exit(bool done);
    // Deletes the remix with its rows and files and forgets it.
    void clearAll();
    void initNewUserGuideTip();
    void changeTipAction();
    // In guide mode a skip button marks the guide as seen and puts the login
    // screen over the record screen, as the guide's close does.
    void skipNewUserGuide();
    void uploadVideo();
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void exportAction(const std::string& fileUrl);
    void exportToFile(const std::string& fileUrl, std::function<void()> success,
                      std::function<void()> error);
    // Made once per screen.
    std::string exportPath();
    std::string exportURL();
    void updateExportDisplay();
    // Test actions that no control triggers: the next clip with its voice in
    // a presented viewer (in turn, back to the first); the first voice as AAC
    // through a player; a slider tagged 1 to 4 in the bottom panel setting the
    // colour filter's red, green or blue or the smoothing amount.
    void onTest();
    void onTest1();
    void sliderValueChanged(ui::Slider& slider);
    const std::shared_ptr<av::AudioPlayer>& testAudioPlayer() const { return testAudioPlayer_; }
    const std::shared_ptr<av::SkinSmoothingFilter>& bilateralFilter() const {
        return bilateralFilter_;
    }
    const std::shared_ptr<av::ChannelMultiplierFilter>& brightnessFilter() const {
        return brightnessFilter_;
    }

    // ===== Segmented recording (ZVCameraViewController.cpp, +Record.cpp) =====

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Says "这台设备没有相机" the first time, when there is no camera.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // Control actions.
    void snapButtonPressed();
    void deleteLastVideo();
    void nextToEdit();
    void toggleFlash();
    void switchCameraBtnPressed();
    void previewTapped(gfx::Point location);

    // Writer reports (the writer's queue; handled on the main queue).
    void movieRecordingCompleted() override;
    void movieRecordingFailedWithError(const foundation::Error& error) override;
    // Voice recorder reports (main thread).
    void onAudioRecoderFinish(ZVAudioRecoder& recoder, const std::string& pcmFilePath,
                              const std::string& codecFilePath, double audioWholeTime,
                              const std::vector<double>& silentTimeNodes,
                              const std::vector<double>& speakTimeNodes) override;
    void onAudioRecoderError(ZVAudioRecoder& recoder, const foundation::Error& error) override;

    // "mm:ss.ss" of the recorded length.
    static std::string timeLabelText(double seconds);

    // State, for the screen's owner and tests.
    bool isRecording() const { return isRecording_; }
    bool readyToStart() const { return readyToStart_; }
    bool endToEdit() const { return endToEdit_; }
    bool finishBtnEnable() const { return finishBtnEnable_; }
    bool isTorchOn() const { return isTorchOn_; }
    float currentTime() const { return currentTime_; }
    float fProgress() const { return fProgress_; }
    const std::vector<std::shared_ptr<ZVCameraPieceInfo>>& cameraPieceInfoArray() const {
        return cameraPieceInfoArray_;
    }
    const std::vector<double>& timeArray() const { return timeArray_; }
    // The last entry of the time list, 0 without one.
    float getLastPartTime() const;
    const std::shared_ptr<av::PipelineCamera>& camera() const { return camera_; }
    const std::shared_ptr<av::PipelineFilter>& targetFilter() const { return targetFilter_; }
    const std::shared_ptr<av::PipelineMovieWriter>& movieWriter() const { return movieWriter_; }
    const std::shared_ptr<ZVAudioRecoder>& audioRecoder() const { return audioRecoder_; }
    const std::shared_ptr<ui::PipelineView>& previewView() const { return previewView_; }
    const std::shared_ptr<ZVMultipleProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<ui::ProgressHUD>& videoProcessHud() const { return videoProcessHud_; }
    const std::shared_ptr<ui::View>& viewMinRecordTip() const { return viewMinRecordTip_; }
    const std::shared_ptr<ui::Layer>& focusBoxLayer() const { return focusBoxLayer_; }
    const std::shared_ptr<ui::Button>& snapButton() const { return snapButton_; }
    const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }
    const std::shared_ptr<ui::Button>& btnUpload() const { return btnUpload_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Button>& btnToogleFlash() const { return btnToogleFlash_; }
    const std::shared_ptr<ui::Button>& btnCameraPositionSwitch() const {
        return btnCameraPositionSwitch_;
    }
    const std::shared_ptr<ui::View>& topContainerView() const { return topContainerView_; }
    const std::shared_ptr<ui::View>& bottomContainerView() const { return bottomContainerView_; }
    const std::shared_ptr<ui::View>& progressBackgroundView() const {
        return progressBackgroundView_;
    }
    const std::shared_ptr<ui::Label>& labelCurrentTime() const { return labelCurrentTime_; }

  private:
    // ---- Opening, drafts, closing, guide and import (+Entries.cpp).
    std::shared_ptr<ZVRemix> remix_;  // remixObj; none once discarded
    std::optional<long long> rewardId_;
    long long tag_ = 0;
    bool isInitWithRemix_ = false;
    bool isNewUserGuide_ = false;
    bool manualExitForDone_ = false;
    long long tipIndex_ = 0;
    std::weak_ptr<ui::Label> labelTip_;
    std::weak_ptr<ui::View> viewStartTip_;
    std::shared_ptr<av::ExportSession> session_;
    std::optional<std::string> outputPath_;
    std::shared_ptr<foundation::Timer> exportProgressBarTimer_;
    // The guide's panel and texts set up when the view loads.
    void setUpNewUserGuide();
    // The panel's height follows the sentence shown.
    void layoutGuidePanel();
    static std::shared_ptr<ZVRemix> newDraft(std::optional<long long> rewardId);
    std::weak_ptr<ui::View> guidePanel_;
    std::size_t testIndex_ = 0;
    std::shared_ptr<av::AudioPlayer> testAudioPlayer_;
    std::unique_ptr<foundation::DispatchQueue> testCodecQueue_;
    std::weak_ptr<ui::Button> changeTipButton_;

    // ---- Segmented recording (ZVCameraViewController.cpp, +Record.cpp).
    std::shared_ptr<ZVCameraPieceInfo> createNewCameraPiece();
    std::shared_ptr<ZVCameraPieceInfo> getFirstUncommitVideoPiece() const;
    std::shared_ptr<ZVCameraPieceInfo> getFirstUncommitAudioPiece() const;
    std::shared_ptr<ZVCameraPieceInfo> getFirstNeedToCheckAndCommitPiece() const;
    static bool isInvalidPiece(const ZVCameraPieceInfo& piece);
    bool hasUncommitPiece() const;
    void deletePiece(const std::shared_ptr<ZVCameraPieceInfo>& piece);
    void resetProgress();
    void updateTimeLabel(double seconds);
    void changeViewStatusForRecording(bool recording);
    void showVideoProcessHud(const std::string& text);
    void showVideoProcessHud(const std::string& text, long delaySeconds);
    void showVideoProcessHudNow(const std::string& text, bool lightFont);
    void hideVideoProcessHud(double delay);
    void startRecord();
    void updateProgress();
    // Without the voice when its recorder never started.
    void stopRecord(bool stopVoice = true);
    void commitVideoAndAudio();
    bool checkShowMinRecordTip();
    void doNextEdit();
    void doDeleteLastPart();
    void deletePartOfIndex(long index);
    void deletePartTimeForIndex(long index);
    void openTorch(bool on);
    void updateFlash();
    gfx::Point convertToPointOfInterestFromViewCoordinates(gfx::Point location) const;
    void focusAtPoint(gfx::Point pointOfInterest);
    void showFocusBox(gfx::Point location);
    void applicationDidEnterBackground();
    // Shows the no-camera alert when there is no camera to record from; yes then.
    bool sayWhenNoCamera();
    bool cameraChecked_ = false;
    std::weak_ptr<ui::AlertView> noCameraAlert_;
    std::shared_ptr<ZVCameraViewController> self();
    void buildCaptureChain();
    void buildControls();
    void buildMinRecordTip(double markX);
    // The writer's reports, on the main queue.
    void writerCompleted();
    void writerFailed();
    // A half of the piece became known (ready, failed or being produced).
    void halfArrived(const std::shared_ptr<ZVCameraPieceInfo>& piece);
    bool isDiscarded(const std::shared_ptr<ZVCameraPieceInfo>& piece) const;
    // A piece that will never be committed: its files go once its halves are in.
    void discardPiece(const std::shared_ptr<ZVCameraPieceInfo>& piece);
    void resetWhenEmpty();
    void showLastPartTime();

    double timeStart_ = 0;
    float fProgress_ = 0;
    float currentTime_ = 0;
    std::shared_ptr<av::SkinSmoothingFilter> bilateralFilter_;
    std::shared_ptr<av::ChannelMultiplierFilter> brightnessFilter_;
    std::shared_ptr<av::PipelineFilterGroup> filterGroup_;
    std::shared_ptr<av::PipelineFilter> targetFilter_;
    std::shared_ptr<av::PipelineMovieWriter> movieWriter_;
    bool isRecording_ = false;
    bool endToEdit_ = false;
    bool readyToStart_ = false;
    bool finishBtnEnable_ = false;
    bool isTorchOn_ = false;
    std::shared_ptr<av::PipelineCamera> camera_;
    std::shared_ptr<ZVAudioRecoder> audioRecoder_;
    std::vector<std::shared_ptr<ZVCameraPieceInfo>> cameraPieceInfoArray_;
    std::vector<double> timeArray_;
    std::shared_ptr<ZVMultipleProgressView> progressView_;
    std::shared_ptr<foundation::Timer> recordTimer_;
    std::shared_ptr<ui::ProgressHUD> videoProcessHud_;
    std::shared_ptr<ui::View> viewMinRecordTip_;
    std::shared_ptr<ui::Layer> focusBoxLayer_;
    std::shared_ptr<ui::Animation> focusBoxAnimation_;
    std::shared_ptr<ui::PipelineView> previewView_;
    std::shared_ptr<ui::Button> snapButton_, deleteButton_, finishButton_, btnUpload_, closeButton_,
        btnToogleFlash_, btnCameraPositionSwitch_;
    std::shared_ptr<ui::View> topContainerView_, bottomContainerView_, progressBackgroundView_;
    std::shared_ptr<ui::Label> labelCurrentTime_;
    foundation::NotificationCenter::Token backgroundObserver_;
    // Pieces with a half not yet started, in recording order, including
    // deleted ones whose halves are still to come (their files go then).
    std::vector<std::shared_ptr<ZVCameraPieceInfo>> awaitingPieces_;
    std::vector<std::shared_ptr<ZVCameraPieceInfo>> discardedPieces_;
    bool captureWanted_ = false;
    bool startingVoice_ = false;
    bool voiceStartFailed_ = false;
};
