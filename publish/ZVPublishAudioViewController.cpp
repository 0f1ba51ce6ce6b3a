/*
 * Runs a voice-recording screen under a transparent navigation bar. recordState_ (Idle, Recording
 * or Recorded) decides through updateView which controls show. A recorder writes AAC to a cache
 * file, and a player replays it. A repeating timer drives one clock label at a time from
 * startTime_, which clockOffset back-dates so that resumed playback continues its reading.
 * recordInterval_ holds the length at the last stop; publishAction hands it to the delegate in
 * milliseconds, together with the file. setupView, updateView, makeFilePaths, clockOffset and
 * playbackFilePath are virtual hooks a subclass replaces to change layout, files and clock.
 */
#include "publish/ZVPublishAudioViewController.h"

#include <cmath>
#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "app/ZVHelp.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImageView+Rotate.h"
#include "ui/ZVPermissionTool.h"
#include "ui/ZVTopMessage.h"

namespace {

// Differences of clock readings near today's date carry rounding of about a
// microsecond; without slack, exactly one second could read as 00:00.
constexpr double kClockSlack = 1e-5;

// The control panel's share of the view's height (the height divided by 3.34).
constexpr double kPanelShare = 0.2994011976047904;

// Falls back to the system font of the same size when the named font is not available.
gfx::Font lightFont(double size) {
    return gfx::Font::withName("HelveticaNeue-Light", size).value_or(gfx::Font::systemFont(size));
}

}  // namespace

ZVPublishAudioViewController::ZVPublishAudioViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::All);
    // The bar turns transparent over this screen, so the screen lies under it.
    setExtendedLayoutIncludesOpaqueBars(true);
    setTitle("录语音");
}

ZVPublishAudioViewController::~ZVPublishAudioViewController() {
    // Drops every observation of this screen; the timer is invalidated because its block holds
    // only a weak pointer and it would otherwise stay scheduled.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (recordTimer_) recordTimer_->invalidate();
}

av::AudioSettings ZVPublishAudioViewController::recordSettings() {
    // AAC at 8000 Hz on two channels; startRecorder creates each recorder with these settings.
    av::AudioSettings s;
    s.format = av::AudioFormatId::Aac;
    s.sampleRate = 8000;
    s.channels = 2;
    s.encoderQuality = av::kAudioQualityHigh;
    return s;
}

std::string ZVPublishAudioViewController::clockText(double elapsed) {
    // Readings are clamped at 0 and truncated after adding the slack: 59.999995 s becomes
    // 60.000005 and shows 01:00. Minutes do not wrap, so 3725 s shows 62:05.
    const long whole = long(std::max(0.0, elapsed + kClockSlack));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
    return text;
}

double ZVPublishAudioViewController::now() const {
    // The same clock serves startTime_ and every later reading, so only their differences matter.
    return foundation::RunLoop::main().now();
}

void ZVPublishAudioViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::whiteColor());
    // Kept so viewWillAppear can hide the bar's hairline and viewWillDisappear can show it again.
    if (auto nav = navigationController())
        navBarHairlineImageView_ = ZVHelp::findHairlineImageViewUnder(nav->navigationBar());
    auto me = self<ZVPublishAudioViewController>();
    auto send = ui::BarButtonItem::withTitle("发送", ui::BarButtonItem::Style::Done, {});
    send->setTarget(me, &ZVPublishAudioViewController::publishAction);
    navigationItem().setRightBarButtonItem(send);
    auto cancel = ui::BarButtonItem::withTitle("取消", ui::BarButtonItem::Style::Done, {});
    cancel->setTarget(me, &ZVPublishAudioViewController::cancelAction);
    navigationItem().setLeftBarButtonItem(cancel);
    // setupView must run before setRecordState, whose updateView touches the buttons and labels
    // that setupView creates. makeFilePaths is virtual, so a subclass creates its own set of
    // files.
    setupView();
    setRecordState(Idle);
    makeFilePaths();
    // The observer ends a running recording when the app resigns active.
    foundation::NotificationCenter::defaultCenter().addObserver(
        me, ui::kApplicationWillResignActiveNotification,
        &ZVPublishAudioViewController::appWillResignActiveNotification);
}

void ZVPublishAudioViewController::makeFilePaths() {
    // One cache file, reused for every recording on this screen and deleted before each start from
    // Idle.
    recordingFilePath_ =
        ZVDirectoryManager::sharedDirectoryManager().audioCacheNewFile(false, "m4a");
}

void ZVPublishAudioViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImage(gfx::Image::named("alpha0"));
    if (navBarHairlineImageView_) navBarHairlineImageView_->setHidden(true);
    // The message manager is told the screen is showing, and the idle timer stays off so the
    // device does not lock mid-recording; viewWillDisappear undoes both.
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
    ui::Application::shared().setIdleTimerDisabled(true);
}

void ZVPublishAudioViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->navigationBar()->setBackgroundImage(nullptr);
    if (navBarHairlineImageView_) navBarHairlineImageView_->setHidden(false);
    ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
    ui::Application::shared().setIdleTimerDisabled(false);
}

// ---- Layout

gfx::Rect ZVPublishAudioViewController::panelFrame() const {
    // Needs a loaded view. For example, a height of 667 gives a panel about 199.7 high starting at
    // y 467.3.
    const gfx::Rect b = viewIfLoaded()->bounds();
    const double h = b.size.height * kPanelShare;
    return {0, b.size.height - h, b.size.width, h};
}

gfx::Rect ZVPublishAudioViewController::stageFrame() const {
    const gfx::Rect b = viewIfLoaded()->bounds();
    // The stage is everything above the panel.
    return {0, 0, b.size.width, b.size.height - panelFrame().size.height};
}

std::shared_ptr<ui::View> ZVPublishAudioViewController::disc(double diameter, const char* colour,
                                                             gfx::Point centre) {
    // The square frame is centred on centre, and a corner radius of half the diameter makes it a
    // circle; each disc is added on top of the views already there.
    auto d = std::make_shared<ui::View>(
        gfx::Rect{centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter});
    d->setBackgroundColor(colorWithHexColorString(colour, 1));
    d->layer()->setCornerRadius(diameter / 2);
    view()->addSubview(d);
    return d;
}

void ZVPublishAudioViewController::addClocks(gfx::Point centre) {
    const double width = view()->bounds().size.width;
    // 38 points high, centred on the stage centre across the full width; the play clock goes 14
    // points below it.
    labelRecordTime_ = std::make_shared<ui::Label>(gfx::Rect{0, centre.y - 19, width, 38});
    labelRecordTime_->setFont(lightFont(38));
    labelRecordTime_->setTextColor(gfx::Color::whiteColor());
    labelRecordTime_->setTextAlignment(gfx::TextAlignment::Center);
    labelRecordTime_->setText("00:00");
    view()->addSubview(labelRecordTime_);
    labelPlayTime_ =
        std::make_shared<ui::Label>(gfx::Rect{0, labelRecordTime_->frame().maxY() + 14, width, 12});
    labelPlayTime_->setFont(lightFont(12));
    labelPlayTime_->setTextColor(gfx::Color::whiteColor());
    labelPlayTime_->setTextAlignment(gfx::TextAlignment::Center);
    view()->addSubview(labelPlayTime_);
}

std::shared_ptr<ui::Button> ZVPublishAudioViewController::imageButton(
    const char* imageName, void (ZVPublishAudioViewController::*action)()) {
    auto image = gfx::Image::named(imageName);
    // A missing image gives a zero-sized button.
    const gfx::Size size = image ? image->size() : gfx::Size{};
    auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, size.width, size.height});
    button->setImage(image);
    // action is a member pointer, so a virtual one reaches the subclass override.
    button->addTarget(self<ZVPublishAudioViewController>(), action,
                      ui::ControlEvents::TouchUpInside);
    view()->addSubview(button);
    return button;
}

void ZVPublishAudioViewController::setupView() {
    const gfx::Rect stage = stageFrame(), panel = panelFrame();
    auto area = std::make_shared<ui::View>(stage);
    area->setBackgroundColor(colorWithHexColorString("fcf100", 1));
    view()->addSubview(area);
    const gfx::Point centre{stage.midX(), stage.midY()};
    disc(262, "c0b202", centre);
    auto spinning = gfx::Image::named("publish_record_rotation");
    const gfx::Size spin = spinning ? spinning->size() : gfx::Size{};
    // The inner disc is 10 points narrower than the spinning image and sits under it.
    disc(spin.width - 10, "2f2107", centre);
    imageViewRotation_ = std::make_shared<ui::ImageView>(spinning);
    imageViewRotation_->setFrame(
        {centre.x - spin.width / 2, centre.y - spin.height / 2, spin.width, spin.height});
    view()->addSubview(imageViewRotation_);
    rotate360WithDuration(*imageViewRotation_, 1, 0);
    addClocks(centre);

    const gfx::Point middle{panel.midX(), panel.midY()};
    buttonStartRecord_ =
        imageButton("publish_record_record", &ZVPublishAudioViewController::startRecordAction);
    buttonStopRecord_ =
        imageButton("publish_record_stop", &ZVPublishAudioViewController::pauseRecordAction);
    buttonPlay_ = imageButton("publish_record_play", &ZVPublishAudioViewController::playAction);
    // All three buttons share the panel centre; updateView shows only one at a time.
    for (const auto& b : {buttonStartRecord_, buttonStopRecord_, buttonPlay_}) b->setCenter(middle);

    buttonRerecord_ = ui::Button::buttonWithType(ui::ButtonType::System);
    buttonRerecord_->setTintColor(gfx::Color::black());  // before the title, which takes it
    buttonRerecord_->setTitle("重录");
    buttonRerecord_->titleLabel()->setFont(gfx::Font::systemFont(16));
    buttonRerecord_->sizeToFit();
    // Centred halfway between the left edge and the play button.
    buttonRerecord_->setCenter({buttonPlay_->frame().minX() / 2, middle.y});
    buttonRerecord_->addTarget(self<ZVPublishAudioViewController>(),
                               &ZVPublishAudioViewController::rerecordAction,
                               ui::ControlEvents::TouchUpInside);
    view()->addSubview(buttonRerecord_);
}

void ZVPublishAudioViewController::setRecordState(std::uint64_t state) {
    recordState_ = state;
    updateView();
}

void ZVPublishAudioViewController::updateView() {
    // Everything is hidden first so each state shows only its own controls; the record clock stays
    // visible in every state.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             buttonStopRecord_, buttonStartRecord_, buttonPlay_, buttonRerecord_, labelPlayTime_,
             imageViewRotation_})
        v->setHidden(true);
    switch (recordState_) {
        case Idle:
            buttonStartRecord_->setHidden(false);
            // Idle also discards the player, so a new recording is never replayed through a stale
            // player.
            labelRecordTime_->setText("00:00");
            clearProgress();
            break;
        case Recording:
            buttonStopRecord_->setHidden(false);
            imageViewRotation_->setHidden(false);
            break;
        case Recorded:
            // Resets a pause image left over from playback.
            buttonPlay_->setImage(gfx::Image::named("publish_record_play"));
            buttonPlay_->setHidden(false);
            buttonRerecord_->setHidden(false);
            break;
    }
}

void ZVPublishAudioViewController::clearProgress() {
    // Stopped and dropped, so the next play opens the file again with a new player.
    if (player_) player_->stop();
    player_.reset();
}

// ---- Recording

void ZVPublishAudioViewController::showRecordFailure() {
    ZVTopMessage::showTopMessage(kRecordFailedText, 1);
}

void ZVPublishAudioViewController::askForMicrophoneIfRefused() {
    // Only warns; the caller goes on and tries to record either way.
    if (ZVPermissionTool::canRecord()) return;
    auto alert = std::make_shared<ui::AlertView>("", ZVPermissionTool::kMicrophoneAlertMessage,
                                                 std::weak_ptr<ui::AlertViewDelegate>(),
                                                 ZVPermissionTool::kMicrophoneAlertButton);
    alert->show();
}

std::shared_ptr<av::AudioRecorder> ZVPublishAudioViewController::startRecorder(
    std::shared_ptr<av::AudioRecorder> recorder, const std::string& path) {
    // A null recorder means a new one is made for path with recordSettings; an existing recorder
    // is reused as is, and path is ignored.
    if (!recorder) {
        recorder = av::AudioRecorder::create(path, recordSettings());
        if (!recorder) {
            showRecordFailure();
            return nullptr;
        }
        recorder->setDelegate(self<av::AudioRecorderDelegate>());
        recorder->setMeteringEnabled(true);
    }
    // The audio session is set to play-and-record on every start, because playAction switches it
    // to playback.
    av::AudioSession::shared().setCategory(av::AudioSession::Category::PlayAndRecord);
    // On failure the recorder is stopped, a message is shown and null is returned, so the caller
    // keeps its previous recorder_.
    if (!recorder->prepareToRecord() || !recorder->record()) {
        recorder->stop();
        showRecordFailure();
        return nullptr;
    }
    return recorder;
}

void ZVPublishAudioViewController::startRecordAction() {
    // Only a start from Idle deletes the old file and warns about the microphone.
    if (recordState_ == Idle) {
        askForMicrophoneIfRefused();
        std::error_code ec;
        std::filesystem::remove(recordingFilePath_, ec);
    }
    // Made on the first start, then reused for every recording of this screen.
    auto started = startRecorder(recorder_, recordingFilePath_);
    if (!started) return;
    recorder_ = started;
    setRecordState(Recording);
    startProgressTimer();
}

void ZVPublishAudioViewController::pauseRecordAction() {
    if (recorder_) recorder_->stop();
    setRecordState(Recorded);
    // Measured from the back-dated start: with an offset of 0 and a stop 12.4 s later,
    // recordInterval_ is 12.4 and the clock showed 00:12.
    recordInterval_ = now() - startTime_;
    stopProgressTimer();
}

void ZVPublishAudioViewController::rerecordAction() {
    // Idle drops the player and resets the clock; the file itself is deleted on the next start.
    setRecordState(Idle);
    stopProgressTimer();
}

void ZVPublishAudioViewController::appWillResignActiveNotification(
    const foundation::Notification&) {
    // A recording in progress ends as if stop had been pressed.
    if (recordState_ == Recording) pauseRecordAction();
}

// ---- Clock

double ZVPublishAudioViewController::clockOffset() const {
    // A resumed playback continues its reading from the player's position.
    return player_ ? player_->currentTime() : 0;
}

void ZVPublishAudioViewController::startProgressTimer() {
    // Back-dating startTime_ lets updateProgress show now minus startTime_: resuming at 7.5 s into
    // playback starts the label at 00:07.
    startTime_ = now() - clockOffset();
    std::weak_ptr<ZVPublishAudioViewController> weak = self<ZVPublishAudioViewController>();
    // The timer repeats; its block holds a weak pointer so the timer does not keep the screen
    // alive.
    recordTimer_ = foundation::Timer::scheduled(kClockInterval, true, [weak](foundation::Timer&) {
        if (auto me = weak.lock()) me->updateProgress();
    });
}

void ZVPublishAudioViewController::stopProgressTimer() {
    // Does nothing when there is no timer, so callers can stop the timer unconditionally.
    if (!recordTimer_) return;
    recordTimer_->invalidate();
    recordTimer_.reset();
}

void ZVPublishAudioViewController::updateProgress() {
    std::shared_ptr<ui::Label> target;
    // The recording clock takes priority while recording, then the play clock while playing; with
    // neither running, no label changes.
    if (recorder_ && recorder_->isRecording())
        target = labelRecordTime_;
    else if (player_ && player_->isPlaying())
        target = labelPlayTime_;
    if (target) target->setText(clockText(now() - startTime_));
}

// ---- Playback

void ZVPublishAudioViewController::playAction() {
    // Replay is allowed only once something has been recorded.
    if (recordState_ != Recorded) return;
    // A second press pauses; the player is kept, so a later press resumes from the same place.
    if (player_ && player_->isPlaying()) {
        player_->pause();
        stopProgressTimer();
        buttonPlay_->setImage(gfx::Image::named("publish_record_play"));
        imageViewRotation_->setHidden(true);
        return;
    }
    if (!player_) {
        av::AudioSession::shared().setCategory(av::AudioSession::Category::Playback);
        // The file comes from playbackFilePath, which a subclass points elsewhere; if no player
        // can be made, the press does nothing.
        player_ = av::AudioPlayer::create(playbackFilePath());
        if (!player_) return;
        player_->setDelegate(self<av::AudioPlayerDelegate>());
        player_->setMeteringEnabled(true);
        player_->setVolume(1.0f);
        player_->prepareToPlay();
    }
    // Shows 00:00 first; the updateProgress call below replaces it with the real position.
    labelPlayTime_->setText("00:00");
    labelPlayTime_->setHidden(false);
    player_->play();
    startProgressTimer();
    updateProgress();  // a resumed clip shows where it stands at once
    buttonPlay_->setImage(gfx::Image::named("publish_record_pause"));
    imageViewRotation_->setHidden(false);
}

void ZVPublishAudioViewController::audioPlayerDidFinishPlaying(av::AudioPlayer&, bool) {
    // The player is kept, the play image returns, and the play clock and spinner are hidden.
    stopProgressTimer();
    buttonPlay_->setImage(gfx::Image::named("publish_record_play"));
    labelPlayTime_->setHidden(true);
    imageViewRotation_->setHidden(true);
}

// ---- Leaving

void ZVPublishAudioViewController::hand(const std::string& path) {
    if (auto d = delegate())
        d->onPublishAudio(*this, path, std::int64_t((recordInterval_ + kClockSlack) * 1000));
    // The screen dismisses even when no delegate is left.
    cancelAction();
}

void ZVPublishAudioViewController::publishAction() {
    // Sending mid-recording ends the recording first, so its length is stored before the hand-off.
    if (recordState_ == Recording) pauseRecordAction();
    if (recordState_ != Recorded) return;
    hand(recordingFilePath_);
}

void ZVPublishAudioViewController::cancelAction() {
    // Everything running is stopped before the dismissal.
    if (recorder_) recorder_->stop();
    if (player_) player_->stop();
    stopProgressTimer();
    dismissViewController(true);
}
