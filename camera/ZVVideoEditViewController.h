#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "camera/ZVSlider.h"
#include "media/ZVVoiceRecognitionManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "ui/ZVTextInputView.h"

namespace av {
class ExportSession;
class Player;
class PlayerItem;
struct MediaTime;
}  // namespace av
namespace foundation {
class Timer;
}
namespace ui {
class Button;
class GestureRecognizer;
class Label;
class ProgressHUD;
}  // namespace ui
class ZVPlayerView;
class ZVRemix;
class ZVSoundConfigItem;
class ZVTabMenuView;
class ZVTitleItem;

// The remix editor. Two time scales: `pauseTime` and the starts of new effects are remix
// time; the player, the slider and the playback tick use composition time = remix time /
// the voice preset's speed. Main thread only.
class ZVVideoEditViewController : public ZVBaseViewController,
                                  public ZVSliderDelegate,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate,
                                  public ZVTextInputViewDelegate,
                                  public ZVVoiceRecognitionManagerDelegate,
                                  public ui::AlertViewDelegate {
  public:
    explicit ZVVideoEditViewController(std::shared_ptr<ZVRemix> remix);
    ~ZVVideoEditViewController() override;

    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }
    // The parsed catalogue: "sound", "titleConfig", "image", "soundConfig".
    const nlohmann::json& data() const { return data_; }
    bool isNewUserGuide() const { return isNewUserGuide_; }
    void setIsNewUserGuide(bool on) { isNewUserGuide_ = on; }

    const std::shared_ptr<av::Player>& player() const { return player_; }
    const std::shared_ptr<av::PlayerItem>& playerItem() const { return playerItem_; }
    const std::shared_ptr<ZVPlayerView>& playerView() const { return playerView_; }
    const std::shared_ptr<ui::View>& viewResource() const { return viewResource_; }
    const std::shared_ptr<ui::Button>& buttonPlay() const { return buttonPlay_; }
    const std::shared_ptr<ZVSlider>& slider() const { return slider_; }
    const std::shared_ptr<ZVTabMenuView>& menuView() const { return menuView_; }
    const std::shared_ptr<ui::CollectionView>& collectionViewSound() const { return rowSound_; }
    const std::shared_ptr<ui::CollectionView>& collectionViewSoundConfig() const {
        return rowSoundConfig_;
    }
    const std::shared_ptr<ui::CollectionView>& collectionViewTitleConfig() const {
        return rowTitleConfig_;
    }
    const std::shared_ptr<ui::View>& viewTop() const { return viewTop_; }
    const std::shared_ptr<ui::View>& viewContent() const { return viewContent_; }
    const std::shared_ptr<ui::View>& viewTip() const { return viewTip_; }
    const std::shared_ptr<ui::ImageView>& imageViewDeleteEffectTip() const {
        return tipDeleteEffect_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewEditSubtitleTip() const {
        return tipEditSubtitle_;
    }
    long tipIndexDeleteEffect() const { return tipIndexDeleteEffect_; }
    long tipIndexEditSubtitle() const { return tipIndexEditSubtitle_; }
    const std::shared_ptr<ui::ProgressHUD>& videoProcessHud() const { return videoProcessHud_; }
    double pauseTime() const { return pauseTime_; }
    void setPauseTime(double seconds) { pauseTime_ = seconds; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Shared steps of the editor.
    void reloadComposition();
    void playAction();
    void pausePlay();
    void showTip(const std::string& text);
    void showVideoProcessHud(const std::string& text, long delaySeconds);
    void hideVideoProcessHud(double seconds);
    void backAction();
    void nextAction();
    void playerItemDidReachEnd(const foundation::Notification& notification);

    // ZVSliderDelegate
    void slideBegin(ZVSlider& slider) override;
    void slideEnd(ZVSlider& slider) override;
    void sliding(ZVSlider& slider, double value) override;

    // Rows of the catalogue
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    // A tile: a sound effect placed at the pause point, or a subtitle style.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;
    // Every tap in the preview, told apart by the recogniser's view.
    void clickViewResource(ui::GestureRecognizer& recognizer);
    // The subtitle's new text lives in the remix in memory only: the draft
    // keeps the recognised text.
    void didEndTagInput(ZVTextInputView& inputView, const std::string& text) override;
    const std::shared_ptr<ZVTitleItem>& currentEditTitleItem() const {
        return currentEditTitleItem_;
    }

    // ---- Voice presets and recognised subtitles (slow audio work under an overlay).
    // One recognition task per clip not yet recognised (status 3 means done or
    // nothing to do); plays at once when none starts.
    void startAudioToVoiceRecognize();
    // A task's report, on the main queue; reports of tasks this editor did
    // not start are ignored.
    void voiceRecognitionFinish(const std::shared_ptr<ZVVoiceRecognitionTask>& task,
                                const std::optional<foundation::Error>& error) override;
    // Counts one report; the last of the batch stores the clips, rebuilds and plays.
    void onVoiceRecognizeTaskFinish();
    // Recognises the failed clips again.
    void retryVoiceRecognizeTask();
    // Tag 1, button 1: retryVoiceRecognizeTask.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    // The failed tasks kept for a retry (none before the first batch).
    const std::optional<std::vector<std::shared_ptr<ZVVoiceRecognitionTask>>>&
    voiceRecognizeTaskArray() const {
        return voiceRecognizeTaskArray_;
    }
    long finishVoiceCount() const { return finishVoiceCount_; }
    long totleVoiceTask() const { return totleVoiceTask_; }

  private:
    // On opening: the voice change first unless the preset is "normal", then recognition.
    void startVoiceStep();
    // A tile of the voice-preset row.
    void chooseVoicePreset(const std::string& resourceId);
    // Runs the voice change under the plain spinner; `then` runs on the main
    // thread after the spinner goes, while the change's queue waits for it.
    void changeVoice(const std::shared_ptr<ZVSoundConfigItem>& preset,
                     std::function<void(ZVVideoEditViewController&)> then);
    void addRecognitionTask(const std::shared_ptr<ZVVoiceRecognitionTask>& task);

    std::optional<std::vector<std::shared_ptr<ZVVoiceRecognitionTask>>> voiceRecognizeTaskArray_;
    long finishVoiceCount_ = 0;
    long totleVoiceTask_ = 0;
    // Handed to the recogniser and not yet reported.
    std::vector<std::shared_ptr<ZVVoiceRecognitionTask>> pendingVoiceTasks_;

  private:
    void setupView();
    // The play button, slider, catalogue tabs and rows, and the tips.
    void setupEditingControls();
    void addTopView();
    std::shared_ptr<ui::CollectionView> makeRow();
    // The catalogue list a row shows, and whether its tiles show the chosen one.
    const nlohmann::json& entriesOf(const ui::CollectionView& row) const;
    void selectCurrent(ui::CollectionView& row, const std::string& resourceId);
    void tick(const av::MediaTime& time);
    void addTapRecognizer(ui::View& view);
    void openSubtitleEditor(const std::shared_ptr<ZVTitleItem>& item);
    double speed() const;

    std::shared_ptr<ZVRemix> remix_;
    nlohmann::json data_;
    bool isNewUserGuide_ = false;
    // The call hold this screen took when it appeared, given back once.
    bool holdsCallForbid_ = false;
    long playCount_ = 0;

    std::shared_ptr<av::Player> player_;
    std::shared_ptr<av::PlayerItem> playerItem_;
    std::shared_ptr<ZVPlayerView> playerView_;
    std::shared_ptr<ui::View> viewResource_;
    std::shared_ptr<ui::Button> buttonPlay_;
    std::shared_ptr<ZVSlider> slider_;
    double lastPlaybackRate_ = 0;
    double pauseTime_ = 0;
    std::shared_ptr<ZVTabMenuView> menuView_;
    std::shared_ptr<ui::CollectionView> rowSound_;
    std::shared_ptr<ui::CollectionView> rowSoundConfig_;
    std::shared_ptr<ui::CollectionView> rowTitleConfig_;
    std::shared_ptr<ui::View> viewTop_;
    std::shared_ptr<ui::View> viewContent_;
    std::shared_ptr<ui::View> viewTip_;
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::ImageView> tipDeleteEffect_;
    std::shared_ptr<ui::ImageView> tipEditSubtitle_;
    long tipIndexDeleteEffect_ = 0;
    long tipIndexEditSubtitle_ = 0;
    std::shared_ptr<ui::ProgressHUD> videoProcessHud_;
    std::shared_ptr<ZVTitleItem> currentEditTitleItem_;
    foundation::NotificationCenter::Token endObservation_;

    // ---- Export, hand-off to publishing, leaving and guide mode
  public:
    // Leaves the editor (animated).
    void exit();
    // The export file: made on first use, one path for every export of this
    // editor, and kept after the editor is gone (the publish screen reads it).
    const std::string& exportPath();
    // Exports the remix over exportPath() with the progress timer running;
    // then exactly one of the callbacks (either may be empty) runs on the
    // main thread: completion when the file is complete, otherwise failure.
    void exportToFile(std::function<void()> completion, std::function<void()> failure);
    // The overlay's text from the running export's progress.
    void updateExportDisplay();
    // The hidden "保存到相册": exports, then copies the file into the album.
    void exportAction();
    void writeExportedVideoToAssetsLibrary();
    // Exports as exportAction does, then hands publishVideo a callback that
    // hides the overlay and leaves; a failed export shows its text instead.
    void publishAction();
    void publishVideo(const std::function<void()>& done);
    // Guide mode's closing overlay, hidden until the third playing ends.
    void initNewUserGuideTip();
    void closeTipAction();

    // The running or last export.
    const std::shared_ptr<av::ExportSession>& session() const { return session_; }
    const std::shared_ptr<foundation::Timer>& exportProgressBarTimer() const {
        return exportProgressBarTimer_;
    }
    bool isExporting() const { return isExporting_; }
    std::shared_ptr<ui::View> viewNewUserGuideTip() const { return viewNewUserGuideTip_.lock(); }
    long playCount() const { return playCount_; }

  private:
    // The guide's controls in place of the editing ones.
    void setupNewUserGuideView();
    void showGuideSkip(ui::Button& back);
    // Plays again, or shows the closing overlay at the end of the third playing.
    void guidePlaybackDidEnd();
    // The overlay shows the text for a second, then goes.
    void flashVideoProcessHud(const std::string& text);
    // From the start, paused, under the overlay: exports, then runs completion
    // while the editor lives, or shows the failure's text for a second.
    void exportThen(std::function<void()> completion, const std::string& failureText);

    std::shared_ptr<av::ExportSession> session_;
    std::optional<std::string> outputPath_;
    std::shared_ptr<foundation::Timer> exportProgressBarTimer_;
    bool isExporting_ = false;
    // Voice changes still rewriting the clips' audio files on their own thread.
    int voiceChanges_ = 0;
    std::weak_ptr<ui::View> viewNewUserGuideTip_;
};
