// Segments: start and stop, the writer and voice reports, square clips
// committed into the remix in recording order, deletion and the finish.

#include <algorithm>

#include "app/ZVDirectoryManager.h"
#include "app/ZVUUID.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVCallHoldHandover.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVFocusBox.h"
#include "camera/ZVMultipleProgressView.h"
#include "camera/ZVRemix.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "camera/ZVVideoTools.h"
#include "platform/av/PipelineCamera.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PipelineView.h"
#include "ui/UIColor+Hex.h"

namespace {

double now() {
    return foundation::RunLoop::main().now();
}

// The files a piece made that no clip in the remix will own.
void deletePieceFiles(const ZVCameraPieceInfo& piece) {
    foundation::FileManager::removeItem(piece.recordFileUrl);
    if (piece.videoItem) piece.videoItem->clearFiles();
    if (piece.audioItem) piece.audioItem->clearFiles();
}

bool isFinal(int halfStatus) {
    return halfStatus == ZVCameraPieceInfo::kFailed || halfStatus == ZVCameraPieceInfo::kReady;
}

}  // namespace

// ---- Pieces

std::shared_ptr<ZVCameraPieceInfo> ZVCameraViewController::createNewCameraPiece() {
    // Each new piece goes into both lists. cameraPieceInfoArray_ is what the screen and the
    // progress bar show. awaitingPieces_ is the queue that writer and voice reports use up, so a
    // piece deleted from the screen still receives its halves in order.
    auto piece = std::make_shared<ZVCameraPieceInfo>();
    cameraPieceInfoArray_.push_back(piece);
    awaitingPieces_.push_back(piece);
    return piece;
}

// Halves are matched in recording order, also for a piece already deleted
// from the screen whose halves are still on their way.
std::shared_ptr<ZVCameraPieceInfo> ZVCameraViewController::getFirstUncommitVideoPiece() const {
    // Returns the oldest piece whose picture has not reported yet. Writer reports carry no piece,
    // so they are matched by position: with pieces A and B pending and A's video already reported,
    // the next writer report goes to B.
    for (const auto& piece : awaitingPieces_)
        if (piece->videoItemStatus == ZVCameraPieceInfo::kNotStarted) return piece;
    return nullptr;
}

// Voice reports are matched the same way, but apart from the video half, so A's voice can arrive
// after B's video.
std::shared_ptr<ZVCameraPieceInfo> ZVCameraViewController::getFirstUncommitAudioPiece() const {
    for (const auto& piece : awaitingPieces_)
        if (piece->audioItemStatus == ZVCameraPieceInfo::kNotStarted) return piece;
    return nullptr;
}

// Runs after either half changes status. Once neither half is kNotStarted, the piece leaves
// awaitingPieces_ and stops catching reports.
void ZVCameraViewController::halfArrived(const std::shared_ptr<ZVCameraPieceInfo>& piece) {
    if (piece->videoItemStatus != ZVCameraPieceInfo::kNotStarted &&
        piece->audioItemStatus != ZVCameraPieceInfo::kNotStarted)
        std::erase(awaitingPieces_, piece);
    // A piece still on the screen is left for commitVideoAndAudio to commit or drop.
    if (!isDiscarded(piece)) return;
    // Deleted while pending: whatever it made goes once it is final.
    if (isFinal(piece->videoItemStatus) && isFinal(piece->audioItemStatus)) {
        deletePieceFiles(*piece);
        // Taken out so isDiscarded no longer matches it. Its final halves are not kNotStarted, so
        // it has already left awaitingPieces_ above.
        std::erase(discardedPieces_, piece);
    }
}

// For a piece already taken off the screen without being committed. If both halves are final, its
// files go at once. Otherwise it is noted in discardedPieces_, and halfArrived, now and on each
// later report, deletes the files when the last half settles.
void ZVCameraViewController::discardPiece(const std::shared_ptr<ZVCameraPieceInfo>& piece) {
    if (isFinal(piece->videoItemStatus) && isFinal(piece->audioItemStatus)) {
        deletePieceFiles(*piece);
        return;
    }
    // The check keeps a piece from being listed twice if it is discarded again.
    if (!isDiscarded(piece)) discardedPieces_.push_back(piece);
    halfArrived(piece);
}

bool ZVCameraViewController::isDiscarded(const std::shared_ptr<ZVCameraPieceInfo>& piece) const {
    return std::find(discardedPieces_.begin(), discardedPieces_.end(), piece) !=
           discardedPieces_.end();
}

// The oldest pending piece, once both its halves are final: clips join the
// remix in recording order even when a later square crop finishes first.
std::shared_ptr<ZVCameraPieceInfo> ZVCameraViewController::getFirstNeedToCheckAndCommitPiece()
    const {
    // Walks in recording order and stops at the first uncommitted piece. That piece is returned if
    // both halves are final; otherwise the result is nullptr even when later pieces are final. For
    // example, with piece 1 committed, piece 2 producing and piece 3 ready, the result stays
    // nullptr until piece 2 finishes.
    for (const auto& piece : cameraPieceInfoArray_) {
        if (piece->status == ZVCameraPieceInfo::kCommitted) continue;
        if (isFinal(piece->videoItemStatus) && isFinal(piece->audioItemStatus)) return piece;
        return nullptr;
    }
    return nullptr;
}

// One failed half makes the whole piece invalid, so commitVideoAndAudio drops it rather than
// adding a picture without its voice, or a voice without its picture.
bool ZVCameraViewController::isInvalidPiece(const ZVCameraPieceInfo& piece) {
    return piece.videoItemStatus == ZVCameraPieceInfo::kFailed ||
           piece.audioItemStatus == ZVCameraPieceInfo::kFailed;
}

// Discarded pieces have already left cameraPieceInfoArray_, so they never hold up the finish.
bool ZVCameraViewController::hasUncommitPiece() const {
    return std::any_of(cameraPieceInfoArray_.begin(), cameraPieceInfoArray_.end(),
                       [](const auto& p) { return p->status != ZVCameraPieceInfo::kCommitted; });
}

// Goes through deletePartOfIndex so that the progress segment and the time entry leave together
// with the piece. A piece not on the screen is ignored.
void ZVCameraViewController::deletePiece(const std::shared_ptr<ZVCameraPieceInfo>& piece) {
    const auto it = std::find(cameraPieceInfoArray_.begin(), cameraPieceInfoArray_.end(), piece);
    if (it != cameraPieceInfoArray_.end()) deletePartOfIndex(it - cameraPieceInfoArray_.begin());
}

// ---- Start and stop

void ZVCameraViewController::snapButtonPressed() {
    // Nothing to record from: said again, and the import stays the way in.
    if (!isRecording_ && sayWhenNoCamera()) return;
    // Any press hides the start tip and the upload button; deletePartOfIndex shows the upload
    // button again once the last piece is removed.
    if (auto tip = viewStartTip()) tip->setHidden(true);
    btnUpload_->setHidden(true);
    if (isRecording_) {
        stopRecord();
    } else {
        // A start is refused in three cases: the recorded total already reaches kMaxRecordSeconds;
        // the previous writer has not reported yet (writerCompleted or writerFailed set
        // readyToStart_ again); or there is no remix to receive clips.
        if (getLastPartTime() >= kMaxRecordSeconds || !readyToStart_ || !remix_) return;
        startRecord();
    }
    // Reads isRecording_ after the change above, so the screen follows the new state.
    changeViewStatusForRecording(isRecording_);
}

// Builds one segment in this order: a new piece and raw file, a writer fed by targetFilter_, a
// progress segment with its timer, then the voice recorder. readyToStart_ stays false until this
// segment's writer reports.
void ZVCameraViewController::startRecord() {
    readyToStart_ = false;
    kits::Analytics::shared().event("remix_start");
    isRecording_ = true;
    auto piece = createNewCameraPiece();
    piece->recordFileUrl =
        ZVDirectoryManager::sharedDirectoryManager().videoCacheNewFile(false, "mp4");
    // Clears anything left at the new path before the writer opens it.
    foundation::FileManager::removeItem(piece->recordFileUrl);

    // Portrait 480x640 H.264 at 2,000,000 bits per second. The size given to the writer matches
    // these settings.
    av::VideoSettings settings;
    settings.width = 480;
    settings.height = 640;
    settings.averageBitRate = 2000000;
    settings.maxKeyFrameInterval = 16;
    settings.profileLevel = av::kVideoProfileLevelH264Main31;
    movieWriter_ = av::PipelineMovieWriter::create(piece->recordFileUrl, {480, 640},
                                                   av::ExportFileType::QuickTime, settings);
    movieWriter_->setEncodingLiveVideo(true);
    movieWriter_->setDelegate(std::static_pointer_cast<av::PipelineMovieWriterDelegate>(self()));
    // Attaching the writer to the filter is what feeds it frames; the completion in stopRecord
    // detaches it.
    targetFilter_->addTarget(movieWriter_);
    movieWriter_->startRecording();

    progressView_->addProgress();
    // timeStart_ marks the start of this segment only. Earlier segments are counted through
    // getLastPartTime().
    timeStart_ = now();
    std::weak_ptr<ZVCameraViewController> weak = self();
    // A repeating 10 ms timer holding only a weak pointer, so it never keeps the screen alive.
    // fire() runs the first update at once.
    recordTimer_ = foundation::Timer::scheduled(0.01, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->updateProgress();
    });
    recordTimer_->fire();

    // Last, so that a voice that cannot start finds a whole segment to stop.
    voiceStartFailed_ = false;
    // While this call runs, onAudioRecoderError only sets voiceStartFailed_, instead of stopping a
    // segment that is still being set up.
    startingVoice_ = true;
    audioRecoder_->startRecoderForDraftId(remix_->draftId());
    startingVoice_ = false;
    if (voiceStartFailed_) {
        // The voice half fails at once. The picture half still comes from the writer, and
        // commitVideoAndAudio then drops the piece as invalid.
        piece->audioItemStatus = ZVCameraPieceInfo::kFailed;
        halfArrived(piece);
        showVideoProcessHud("语音录制出错");
        hideVideoProcessHud(1);
        // false: the voice recorder never started, so it is not stopped.
        stopRecord(false);
    }
}

void ZVCameraViewController::updateProgress() {
    const double elapsed = now() - timeStart_;
    // The bar position is the end of the earlier segments plus this segment as a fraction of the
    // limit. If earlier segments end at 0.2 and 3 s of a 30 s limit have passed, the bar stands at
    // 0.3.
    fProgress_ =
        static_cast<float>(elapsed / kMaxRecordSeconds) + progressView_->getLastProgressEnd();
    double total = elapsed + getLastPartTime();
    // Reaching the limit stops the segment and sets endToEdit_, so commitVideoAndAudio opens the
    // editor once the pieces arrive. total is clamped so the label shows no more than the limit.
    if (total >= kMaxRecordSeconds && isRecording_) {
        stopRecord();
        changeViewStatusForRecording(isRecording_);
        endToEdit_ = true;
        total = kMaxRecordSeconds;
    }
    progressView_->setProgress(fProgress_);
    updateTimeLabel(total);
    // The finish button is enabled only the first time the total passes kMinRecordSeconds;
    // showLastPartTime and resetWhenEmpty disable it again.
    if (total >= kMinRecordSeconds && !finishBtnEnable_) {
        finishButton_->setImage(gfx::Image::named("camera3_finish"), ui::ControlState::Normal);
        finishBtnEnable_ = true;
        viewMinRecordTip_->setHidden(true);
    }
    // currentTime_ is the value checkShowMinRecordTip compares with kMinRecordSeconds.
    currentTime_ = static_cast<float>(total);
}

void ZVCameraViewController::stopRecord(bool stopVoice) {
    if (stopVoice) audioRecoder_->stopRecoder();
    if (camera_) camera_->stopCameraCapture();

    progressView_->stopProgress(fProgress_);
    if (recordTimer_) recordTimer_->invalidate();
    recordTimer_.reset();
    // Entries are handled as running totals (deletePartTimeForIndex gets lengths by subtraction):
    // segments of 3 s and 2 s give {3, 5}.
    timeArray_.push_back((now() - timeStart_) + getLastPartTime());
    isRecording_ = false;

    // Letting the writer go from the filter ends it, which raises its report.
    std::weak_ptr<ZVCameraViewController> weak = self();
    // These copies keep the writer and the filter alive inside the completion, even after the next
    // startRecord replaces movieWriter_.
    auto writer = movieWriter_;
    auto filter = targetFilter_;
    // The raw path of the newest piece, captured so the file can be removed if the screen is gone.
    // It is empty when there are no pieces.
    const std::string raw =
        cameraPieceInfoArray_.empty() ? std::string() : cameraPieceInfoArray_.back()->recordFileUrl;
    writer->finishRecordingWithCompletionHandler([weak, writer, filter, raw] {
        filter->removeTarget(writer);
        foundation::DispatchQueue::main().async([weak, raw] {
            auto self = weak.lock();
            // A screen gone meanwhile makes no clip of the movie.
            if (!self) foundation::FileManager::removeItem(raw);
            // Capture restarts only after the writer is detached, and only while captureWanted_ is
            // set.
            if (self && self->camera_ && self->captureWanted_) self->camera_->startCameraCapture();
        });
    });

    // The torch goes off between segments.
    openTorch(false);
    updateFlash();
}

// ---- Reports

// The writer reports on its own queue; the pieces belong to the main thread.
void ZVCameraViewController::movieRecordingCompleted() {
    // Weak capture, so a report that arrives after the screen is gone is dropped.
    std::weak_ptr<ZVCameraViewController> weak = self();
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->writerCompleted();
    });
}

void ZVCameraViewController::movieRecordingFailedWithError(const foundation::Error&) {
    std::weak_ptr<ZVCameraViewController> weak = self();
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->writerFailed();
    });
}

// Frees the writer slot, then gives the picture to the oldest piece waiting for one. A kept piece
// is cropped to a square under a new UUID name, in the remix's media folder, or in a user data
// folder when there is no remix.
void ZVCameraViewController::writerCompleted() {
    readyToStart_ = true;
    auto piece = getFirstUncommitVideoPiece();
    if (!piece) return;
    if (isDiscarded(piece)) {
        // Deleted or closed while it was written: no clip to make.
        foundation::FileManager::removeItem(piece->recordFileUrl);
        piece->videoItemStatus = ZVCameraPieceInfo::kFailed;
        halfArrived(piece);
        return;
    }
    // Leaving kNotStarted lets halfArrived drop the piece from awaitingPieces_ once the voice has
    // reported too, and sends the next writer report to the next piece.
    piece->videoItemStatus = ZVCameraPieceInfo::kProducing;
    halfArrived(piece);
    const std::string output =
        (remix_ ? remix_->mediaDirectory()
                : ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(
                      std::nullopt)) +
        ZVUUID::CreateUUID() + ".mp4";
    std::weak_ptr<ZVCameraViewController> weak = self();
    ZVVideoTools::exportVideosToSquare(
        {piece->recordFileUrl}, -40, output,
        [weak, piece](std::optional<std::string> path, std::optional<foundation::Error> error) {
            // The raw file is removed in every outcome; only the square copy is kept.
            foundation::FileManager::removeItem(piece->recordFileUrl);
            auto self = weak.lock();
            if (error || !path) {
                piece->videoItemStatus = ZVCameraPieceInfo::kFailed;
                // Without the screen, the status is still set on the shared piece, but nothing
                // commits it.
                if (!self) return;
                self->hideVideoProcessHud(0);
            } else {
                piece->videoItem = ZVVideoItem::initWithURL(*path);
                // An export that made a file but no usable item leaves nothing behind.
                if (!piece->videoItem) foundation::FileManager::removeItem(*path);
                piece->videoItemStatus =
                    piece->videoItem ? ZVCameraPieceInfo::kReady : ZVCameraPieceInfo::kFailed;
                if (!self) return;
            }
            // Both outcomes pass through halfArrived and then the commit, which either drops a
            // failed piece or adds a ready one in order.
            self->halfArrived(piece);
            self->commitVideoAndAudio();
        });
}

// A writer that failed makes no picture: its piece is dropped, and the next
// writer's picture goes to the next piece.
void ZVCameraViewController::writerFailed() {
    readyToStart_ = true;
    auto piece = getFirstUncommitVideoPiece();
    if (!piece) return;
    piece->videoItemStatus = ZVCameraPieceInfo::kFailed;
    // The raw file goes here because no export will run for it.
    foundation::FileManager::removeItem(piece->recordFileUrl);
    halfArrived(piece);
    commitVideoAndAudio();
}

void ZVCameraViewController::onAudioRecoderFinish(ZVAudioRecoder&, const std::string& pcmFilePath,
                                                  const std::string& codecFilePath, double,
                                                  const std::vector<double>& silentTimeNodes,
                                                  const std::vector<double>& speakTimeNodes) {
    // Voice reports are matched by order in awaitingPieces_, just like writer reports. A report
    // with no waiting piece is ignored.
    auto piece = getFirstUncommitAudioPiece();
    if (!piece) return;
    piece->audioItemStatus = ZVCameraPieceInfo::kProducing;
    // Each node is truncated toward zero into a long long, with no scaling: 1234.9 becomes 1234.
    auto toMs = [](const std::vector<double>& nodes) {
        return std::vector<long long>(nodes.begin(), nodes.end());
    };
    auto item = ZVAudioItem::initWithAudioPath(codecFilePath, pcmFilePath, toMs(silentTimeNodes),
                                               toMs(speakTimeNodes));
    // A file without sound is no voice clip.
    if (item && item->asset() && item->timeRange().duration.seconds() > 0) {
        piece->audioItem = item;
        piece->audioItemStatus = ZVCameraPieceInfo::kReady;
    } else {
        // Both the encoded file and the PCM file go when the clip is rejected.
        foundation::FileManager::removeItem(codecFilePath);
        foundation::FileManager::removeItem(pcmFilePath);
        piece->audioItemStatus = ZVCameraPieceInfo::kFailed;
    }
    halfArrived(piece);
    commitVideoAndAudio();
}

void ZVCameraViewController::onAudioRecoderError(ZVAudioRecoder&, const foundation::Error&) {
    // The error is only noted during startRecoderForDraftId; startRecord deals with it once that
    // call returns.
    if (startingVoice_) {
        voiceStartFailed_ = true;
        return;
    }
    showVideoProcessHud("语音录制出错");
    hideVideoProcessHud(1);
    // Outside a segment, only the message is shown.
    if (!isRecording_) return;
    stopRecord();
    changeViewStatusForRecording(isRecording_);
}

// ---- Commit

void ZVCameraViewController::commitVideoAndAudio() {
    // Drains final pieces from the front in recording order. Invalid ones lose their files and
    // leave the screen; valid ones are marked committed and added to the remix. The loop stops at
    // the first piece still pending, or when every piece is committed.
    bool committed = false;
    while (auto piece = getFirstNeedToCheckAndCommitPiece()) {
        if (isInvalidPiece(*piece)) {
            deletePieceFiles(*piece);
            // deletePiece takes the piece out of cameraPieceInfoArray_, so the next lookup moves
            // on to the piece after it.
            deletePiece(piece);
            continue;
        }
        piece->status = ZVCameraPieceInfo::kCommitted;
        if (remix_) remix_->addVideoItem(piece->videoItem, piece->audioItem);
        committed = true;
    }
    // A finish request waits for its pieces; one whose pieces were all
    // dropped ends here, opening the editor only on enough committed video.
    if (!endToEdit_ || (!committed && hasUncommitPiece())) return;
    endToEdit_ = false;
    // The editor opens if this call added a clip, or if the segments left on the screen reach
    // kMinRecordSeconds. A finish whose only new piece failed therefore opens only if what remains
    // is long enough.
    const bool open = committed || getLastPartTime() >= kMinRecordSeconds;
    std::weak_ptr<ZVCameraViewController> weak = self();
    // Deferred to the main queue. The pending check is repeated there, since a piece may have been
    // added or deleted in between.
    foundation::DispatchQueue::main().async([weak, open] {
        auto self = weak.lock();
        if (!self) return;
        self->hideVideoProcessHud(0);
        if (open && !self->hasUncommitPiece()) self->doNextEdit();
    });
}

// ---- Finish

bool ZVCameraViewController::checkShowMinRecordTip() {
    // Returns true when the recording is too short to finish, showing the tip for 3 s. The weak
    // pointer lets the view go before then.
    if (currentTime_ >= kMinRecordSeconds) {
        viewMinRecordTip_->setHidden(true);
        return false;
    }
    viewMinRecordTip_->setHidden(false);
    std::weak_ptr<ui::View> tip = viewMinRecordTip_;
    foundation::dispatchAfter(3, foundation::DispatchQueue::main(), [tip] {
        if (auto view = tip.lock()) view->setHidden(true);
    });
    return true;
}

// There are three paths. While recording, it stops and lets commitVideoAndAudio open the editor
// once the pieces land. With everything committed, it opens the editor now. Otherwise it waits for
// the pending pieces under the progress message.
void ZVCameraViewController::nextToEdit() {
    if (checkShowMinRecordTip()) return;
    deleteButton_->setHidden(true);
    if (isRecording_) {
        endToEdit_ = true;
        showVideoProcessHud("正在生成视频");
        stopRecord();
        changeViewStatusForRecording(isRecording_);
        return;
    }
    if (!hasUncommitPiece()) {
        doNextEdit();
        return;
    }
    endToEdit_ = true;
    showVideoProcessHud("正在生成视频");
}

// Hands the remix to a new editor. The guide run first sets fixed title and sound resources on it.
void ZVCameraViewController::doNextEdit() {
    if (!remix_) return;
    if (isNewUserGuide_) {
        remix_->setTitleConfig(ZVTitleConfigItem::initWithResourceId("shaonv"));
        remix_->setSoundConfig(ZVSoundConfigItem::initWithResourceId("minions"));
    }
    auto editor = std::make_shared<ZVVideoEditViewController>(remix_);
    editor->setIsNewUserGuide(isNewUserGuide_);
    if (auto nav = navigationController())
        handOverCallHold([&] { nav->pushViewController(editor, true); });
    deleteButton_->setHidden(false);
}

// ---- Deletion

void ZVCameraViewController::deleteLastVideo() {
    // Deleting takes two presses: the first selects the last progress segment and shows the
    // confirm image, and the second deletes. A committed piece is taken back out as the remix's
    // last clip; an uncommitted one is discarded so its halves are cleaned up when they arrive.
    if (!deleteButton_->isEnabled() || cameraPieceInfoArray_.empty()) return;
    if (!progressView_->isLastProgressSelected()) {
        progressView_->setSelectLastProgressWithColor(colorWithHexColorString("aba42b", 1));
        deleteButton_->setImage(gfx::Image::named("camera3_delete_confirm"),
                                ui::ControlState::Normal);
        return;
    }
    kits::Analytics::shared().event("remix_del");
    // Kept before doDeleteLastPart pops it, because discardPiece still needs it.
    auto last = cameraPieceInfoArray_.back();
    doDeleteLastPart();
    if (last->status == ZVCameraPieceInfo::kCommitted) {
        if (remix_) remix_->deleteLastVideoItem();
    } else {
        discardPiece(last);
    }
    deleteButton_->setImage(gfx::Image::named("camera3_delete"), ui::ControlState::Normal);
}

void ZVCameraViewController::resetWhenEmpty() {
    deleteButton_->setEnabled(false);
    deleteButton_->setHidden(true);
    finishButton_->setHidden(true);
    finishButton_->setImage(gfx::Image::named("camera3_finish_disable"), ui::ControlState::Normal);
    finishBtnEnable_ = false;
    updateTimeLabel(0);
}

// Runs after a deletion. The label shows what remains, and the finish button is disabled again if
// that is under kMinRecordSeconds.
void ZVCameraViewController::showLastPartTime() {
    updateTimeLabel(getLastPartTime());
    if (getLastPartTime() < kMinRecordSeconds) {
        finishButton_->setImage(gfx::Image::named("camera3_finish_disable"),
                                ui::ControlState::Normal);
        finishBtnEnable_ = false;
    }
}

// Removes the last segment from the bar, the times and the pieces together, so their indices stay
// aligned. An empty list also resets the buttons and the remix.
void ZVCameraViewController::doDeleteLastPart() {
    progressView_->deleteLastProgress();
    fProgress_ = progressView_->getLastProgressEnd();
    if (!timeArray_.empty()) timeArray_.pop_back();
    if (!cameraPieceInfoArray_.empty()) cameraPieceInfoArray_.pop_back();
    if (cameraPieceInfoArray_.empty()) {
        resetWhenEmpty();
        if (remix_) remix_->resetToDefault();
        return;
    }
    currentTime_ = getLastPartTime();
    showLastPartTime();
}

// Index-based removal, used when a pending piece is dropped. Unlike doDeleteLastPart, it leaves
// the remix alone and shows the upload button again when nothing is left.
void ZVCameraViewController::deletePartOfIndex(long index) {
    if (index < 0 || index >= static_cast<long>(cameraPieceInfoArray_.size())) return;
    progressView_->deleteProgressForIndex(index);
    fProgress_ = progressView_->getLastProgressEnd();
    deletePartTimeForIndex(index);
    cameraPieceInfoArray_.erase(cameraPieceInfoArray_.begin() + index);
    if (cameraPieceInfoArray_.empty()) {
        resetWhenEmpty();
        btnUpload_->setHidden(false);
        return;
    }
    showLastPartTime();
}

void ZVCameraViewController::deletePartTimeForIndex(long index) {
    const long count = static_cast<long>(timeArray_.size());
    if (index < 0 || index >= count) return;
    if (index == count - 1) {
        timeArray_.pop_back();
        return;
    }
    // Running totals after the removed segment shift down by its length. For {3, 5, 9} and index
    // 1, the length is 5 - 3 = 2, so 9 becomes 7, and the erase leaves {3, 7}.
    const double length = index == 0 ? timeArray_[0] : timeArray_[index] - timeArray_[index - 1];
    for (long i = index + 1; i < count; ++i) timeArray_[i] -= length;
    timeArray_.erase(timeArray_.begin() + index);
}

// ---- Camera

void ZVCameraViewController::switchCameraBtnPressed() {
    kits::Analytics::shared().event("remix_switch");
    // The selected state flips even without a camera. The flash button is hidden for the front
    // camera, where openTorch does nothing.
    btnCameraPositionSwitch_->setSelected(!btnCameraPositionSwitch_->isSelected());
    if (!camera_) return;
    camera_->rotateCamera();
    btnToogleFlash_->setHidden(camera_->cameraPosition() == av::CaptureDevicePosition::Front);
}

void ZVCameraViewController::toggleFlash() {
    openTorch(!isTorchOn_);
    updateFlash();
}

// isTorchOn_ changes only when a back camera exists. The device is changed on a global queue
// inside a session configuration; a failed lock leaves the torch as it was.
void ZVCameraViewController::openTorch(bool on) {
    if (!camera_ || camera_->cameraPosition() == av::CaptureDevicePosition::Front) return;
    isTorchOn_ = on;
    auto session = camera_->captureSession();
    auto device = camera_->inputCamera();
    foundation::DispatchQueue::global().async([session, device, on] {
        if (!device) return;
        session->beginConfiguration();
        if (device->lockForConfiguration()) {
            device->setTorchMode(on ? av::CaptureTorchMode::On : av::CaptureTorchMode::Off);
            device->unlockForConfiguration();
        }
        session->commitConfiguration();
    });
}

void ZVCameraViewController::updateFlash() {
    btnToogleFlash_->setImage(gfx::Image::named(isTorchOn_ ? "camera3_flash" : "camera3_no_flash"),
                              ui::ControlState::Normal);
}

void ZVCameraViewController::previewTapped(gfx::Point location) {
    focusAtPoint(convertToPointOfInterestFromViewCoordinates(location));
    showFocusBox(location);
}

gfx::Point ZVCameraViewController::convertToPointOfInterestFromViewCoordinates(
    gfx::Point location) const {
    const gfx::Size size = previewView_->frame().size;
    // Divides by the preview's size, which gives 0..1 for points inside it: (120, 320) in a
    // 240x640 view gives (0.5, 0.5).
    return {location.x / size.width, location.y / size.height};
}

void ZVCameraViewController::focusAtPoint(gfx::Point pointOfInterest) {
    // With no camera, focusDevice receives a null device.
    focusDevice(camera_ ? camera_->inputCamera().get() : nullptr, pointOfInterest, nullptr);
}

void ZVCameraViewController::showFocusBox(gfx::Point location) {
    // Old animations are removed first, so a quick second tap restarts the box at the new point.
    focusBoxLayer_->removeAllAnimations();
    focusBoxLayer_->setPosition(location);
    focusBoxLayer_->addAnimation(focusBoxAnimation_, "animateOpacity");
}
