/*
 * Records one clip in parts on top of the base recording screen. Each part is recorded to its own
 * file. When a part ends it either becomes the clip (if it is the first) or is joined behind the
 * clip by an export composition that runs off the main thread. Three paths trade roles:
 * recordingFilePath_ takes the part, preRecordingFilePath_ holds the clip so far, and
 * exportFilePath_ receives a join and then swaps names with the clip. While joining_ is set,
 * record is disabled, and a play or publish press is remembered in a flag that joinFinished acts
 * on. recordInterval_ is the running total and joinedInterval_ is the total the clip file holds,
 * so a lost part can roll back.
 */
#include "publish/ZVPublishAudioV2ViewController.h"

#include <filesystem>
#include <iostream>
#include <utility>

#include "app/ZVDirectoryManager.h"
#include "platform/av/Asset.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImageView+Rotate.h"

namespace {

// Uses the error_code overload, so an unreadable path counts as absent instead of throwing.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

ZVPublishAudioV2ViewController::ZVPublishAudioV2ViewController() {
    setTitle("录制CALL");
}

// Makes three fresh cache files whose roles change later by swapping names, so no path keeps one
// purpose for the screen's life.
void ZVPublishAudioV2ViewController::makeFilePaths() {
    auto& directories = ZVDirectoryManager::sharedDirectoryManager();
    recordingFilePath_ = directories.audioCacheNewFile(false, "m4a");
    preRecordingFilePath_ = directories.audioCacheNewFile(false, "m4a");
    exportFilePath_ = directories.audioCacheNewFile(false, "m4a");
}

// Only the resign-active observation is dropped here; from then on, leaving the app no longer ends
// a running part.
void ZVPublishAudioV2ViewController::viewWillDisappear(bool animated) {
    ZVPublishAudioViewController::viewWillDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(
        this, ui::kApplicationWillResignActiveNotification);
}

void ZVPublishAudioV2ViewController::setupView() {
    const gfx::Rect stage = stageFrame(), panel = panelFrame();
    auto area = std::make_shared<ui::View>(stage);
    area->setBackgroundColor(colorWithHexColorString("fff000", 1));
    view()->addSubview(area);
    const gfx::Point centre{stage.midX(), stage.midY()};
    // Each disc covers the one drawn before it; the spinning image and the clocks added afterwards
    // sit on top.
    disc(262, "6b902b", centre);
    auto inner = disc(210, "082f28", centre);
    inner->layer()->setBorderWidth(5);
    inner->layer()->setBorderColor(colorWithHexColorString("94af66", 1));
    imageViewRotation_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("publish_record_rotation"));
    imageViewRotation_->setFrame({centre.x - 105, centre.y - 105, 210, 210});
    view()->addSubview(imageViewRotation_);
    rotate360WithDuration(*imageViewRotation_, 1, 0);
    addClocks(centre);

    // The base member pointer dispatches virtually, so a press reaches this class's
    // startRecordAction, which both starts and ends a part.
    buttonRecord_ =
        imageButton("publish_record_record", &ZVPublishAudioViewController::startRecordAction);
    buttonRecord_->setCenter({panel.midX(), panel.midY()});
    buttonPlay_ = imageButton("publish_record_play", &ZVPublishAudioViewController::playAction);
    const gfx::Size play = buttonPlay_->frame().size;
    // The play button sits 12 points right of the record button, vertically centred on the panel.
    buttonPlay_->setFrame({buttonRecord_->frame().maxX() + 12, panel.midY() - play.height / 2,
                           play.width, play.height});
    // This screen offers no re-recording.
    buttonRerecord_ = ui::Button::buttonWithType(ui::ButtonType::System);
    // Created and kept hidden only because updateView sets this button's hidden state on every
    // pass.
    buttonRerecord_->setTitle("重录");
    buttonRerecord_->setHidden(true);
    view()->addSubview(buttonRerecord_);
}

void ZVPublishAudioV2ViewController::updateView() {
    // Every pass starts with play disabled and the extras hidden; each state then turns on only
    // what it needs.
    buttonPlay_->setEnabled(false);
    buttonRerecord_->setHidden(true);
    labelPlayTime_->setHidden(true);
    imageViewRotation_->setHidden(true);
    switch (recordState_) {
        case Idle:
            buttonRecord_->setImage(gfx::Image::named("publish_record_record"));
            labelRecordTime_->setText("00:00");
            clearProgress();
            break;
        case Recording:
            buttonRecord_->setImage(gfx::Image::named("publish_record_stop"));
            buttonRecord_->setEnabled(true);
            imageViewRotation_->setHidden(false);
            break;
        case Recorded:
            buttonRecord_->setImage(gfx::Image::named("publish_record_record"));
            buttonRecord_->setEnabled(true);
            buttonPlay_->setEnabled(true);
            break;
    }
    // No part is recorded into a file a join still reads.
    if (joining_) buttonRecord_->setEnabled(false);
}

double ZVPublishAudioV2ViewController::clockOffset() const {
    // While recording, the clock resumes from the total of all parts. For example, with 5 s
    // already recorded, a new part starts the clock at now minus 5; after 3 s it reads 00:08 and
    // the base stores 8.
    if (recorder_ && recorder_->isRecording()) return recordInterval_;
    return player_ ? player_->currentTime() : 0;
}

void ZVPublishAudioV2ViewController::startRecordAction() {
    // A second press of the same button ends the part.
    if (recordState_ == Recording) {
        pauseRecordAction();
        return;
    }
    // Also refused here, for callers other than the disabled button, while a join reads the clip.
    if (joining_) return;
    askForMicrophoneIfRefused();
    std::error_code ec;
    // The part file must start empty; ignoring the error covers a file that was never made.
    std::filesystem::remove(recordingFilePath_, ec);
    // The clip so far is about to change: a player on it would play an old file.
    clearProgress();
    stopProgressTimer();
    auto started = startRecorder(nullptr, recordingFilePath_);  // a new recorder for every part
    // On failure the state and the clip stay as they were, but the player and its timer are
    // already gone.
    if (!started) return;
    recorder_ = started;
    setRecordState(Recording);
    startProgressTimer();
}

void ZVPublishAudioV2ViewController::pauseRecordAction() {
    ZVPublishAudioViewController::pauseRecordAction();
    // The base has already stopped the recorder and stored the new total; a part with no audio
    // track is dropped.
    const auto part = av::Asset::open(recordingFilePath_);
    if (!part || !part->firstTrack(av::MediaType::Audio)) {
        dropPart();
        return;
    }
    // With no clip yet, this part becomes the clip by swapping names, so recordingFilePath_ now
    // names the unused file for the next part.
    if (!fileExists(preRecordingFilePath_)) {
        std::swap(recordingFilePath_, preRecordingFilePath_);  // the first part is the clip
        joinedInterval_ = recordInterval_;
        return;
    }
    // Otherwise the part is appended; the state is already Recorded while the join runs.
    joinPart();
}

// A part that cannot be joined is lost; the clip and its length stay as they were.
void ZVPublishAudioV2ViewController::dropPart() {
    // The running total falls back to what the clip file holds.
    recordInterval_ = joinedInterval_;
    // If a clip exists, the state stays Recorded and the clock shows the clip's length; if the
    // first part is lost, the screen returns to Idle.
    if (fileExists(preRecordingFilePath_))
        labelRecordTime_->setText(clockText(recordInterval_));
    else
        setRecordState(Idle);
}

void ZVPublishAudioV2ViewController::joinPart() {
    // The clip goes on one audio track at zero and the part on a second track starting at the
    // clip's duration, so the export plays them end to end: a 5 s clip and a 3 s part give an 8 s
    // file.
    auto composition = av::MutableComposition::composition();
    const auto clip = av::Asset::open(preRecordingFilePath_);
    const auto part = av::Asset::open(recordingFilePath_);
    const av::AssetTrack* clipAudio = clip ? clip->firstTrack(av::MediaType::Audio) : nullptr;
    const av::AssetTrack* partAudio = part ? part->firstTrack(av::MediaType::Audio) : nullptr;
    bool ok = clipAudio && partAudio;
    if (ok)
        ok = composition->addMutableTrack(av::MediaType::Audio)
                 ->insertTimeRange(av::TimeRange::make(av::MediaTime::zero(), clip->duration()),
                                   *clip, *clipAudio, av::MediaTime::zero());
    if (ok)
        ok = composition->addMutableTrack(av::MediaType::Audio)
                 ->insertTimeRange(av::TimeRange::make(av::MediaTime::zero(), part->duration()),
                                   *part, *partAudio, clip->duration());
    // A missing track or a failed insert ends synchronously through joinFinished(false), which
    // drops the part.
    auto session = ok ? av::ExportSession::create(composition, av::kExportPresetAppleM4A) : nullptr;
    if (!session) {
        joinFinished(false);
        return;
    }
    session->setOutputPath(exportFilePath_);
    session->setOutputFileType(av::ExportFileType::M4a);
    // Setting joining_ before updateView keeps record disabled for the whole export.
    joining_ = session;
    updateView();
    std::weak_ptr<ZVPublishAudioV2ViewController> weak = self<ZVPublishAudioV2ViewController>();
    // The session is captured so it outlives this call; the block runs on the export's thread.
    session->exportAsynchronously([weak, session] {
        const auto status = session->status();
        if (status == av::ExportSession::Status::Completed)
            std::cout << "AVAssetExportSessionStatusCompleted" << std::endl;
        else if (status == av::ExportSession::Status::Failed)
            std::cout << "AVAssetExportSessionStatusFailed" << std::endl;
        else
            std::cout << "Export Session Status: " << int(status) << std::endl;
        // The names are the main thread's: they change there.
        foundation::DispatchQueue::main().async([weak, status] {
            // Holding only a weak pointer means a screen that is already gone is not called.
            if (auto me = weak.lock())
                me->joinFinished(status == av::ExportSession::Status::Completed);
        });
    });
}

void ZVPublishAudioV2ViewController::joinFinished(bool completed) {
    // Cleared first so that updateView re-enables record and a deferred play or publish goes ahead
    // instead of being deferred again.
    joining_.reset();
    if (completed) {
        // The export becomes the clip, and exportFilePath_ now names the previous clip's file,
        // which the next join writes to.
        std::swap(preRecordingFilePath_, exportFilePath_);
        joinedInterval_ = recordInterval_;
    } else {
        dropPart();
    }
    updateView();
    // std::exchange clears each flag before acting on it, so each runs once; publish wins because
    // it dismisses the screen.
    if (std::exchange(publishAfterJoin_, false)) {
        publishAction();
        return;
    }
    if (std::exchange(playAfterJoin_, false)) playAction();
}

void ZVPublishAudioV2ViewController::cancelAction() {
    // Clearing the flags means a join that ends after cancel neither publishes nor plays.
    publishAfterJoin_ = playAfterJoin_ = false;
    ZVPublishAudioViewController::cancelAction();
}

void ZVPublishAudioV2ViewController::playAction() {
    // Play is deferred so the player opens the clip with the last part already in it.
    if (joining_) {
        playAfterJoin_ = true;
        return;
    }
    ZVPublishAudioViewController::playAction();
}

void ZVPublishAudioV2ViewController::publishAction() {
    // Ending the part may start a join or drop the part; a dropped first part leaves the screen
    // Idle, and nothing is sent.
    if (recordState_ == Recording) pauseRecordAction();
    if (recordState_ != Recorded) return;
    if (joining_) {
        publishAfterJoin_ = true;
        return;
    }
    hand(preRecordingFilePath_);
}
