#include <algorithm>

#include "app/ZVExtensionCenter.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "media/ZVSoundChange.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ProgressHUD.h"

namespace {

constexpr const char* kRecognisingText = "生成字幕中";

// Milliseconds of a recording as a time of the remix, truncated.
av::MediaTime fromMilliseconds(std::uint64_t ms) {
    return av::MediaTime::make(static_cast<std::int64_t>(ms * 600 / 1000), 600);
}

}  // namespace

void ZVVideoEditViewController::startVoiceStep() {
    zvbus::registerObserver<ZVVoiceRecognitionManagerDelegate>(
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this()));
    const auto& preset = remix_->soundConfig();
    if (!preset || preset->resourceId() == "normal") {
        startAudioToVoiceRecognize();
        return;
    }
    // The preview keeps the composition built before the change; the rebuild
    // comes at the end of the recognition batch.
    changeVoice(preset, [](ZVVideoEditViewController& self) { self.startAudioToVoiceRecognize(); });
}

void ZVVideoEditViewController::chooseVoicePreset(const std::string& resourceId) {
    auto preset = ZVSoundConfigItem::initWithResourceId(resourceId);
    if (!preset) return;  // unreadable resources: the voice stays as it is
    remix_->setSoundConfig(preset);
    changeVoice(preset, [](ZVVideoEditViewController& self) { self.reloadComposition(); });
    // At once: the old composition plays on under the spinner until the rebuild.
    remix_->updateRemixDraft();
    kits::Analytics::shared().event("soundcf_" + resourceId);
}

void ZVVideoEditViewController::changeVoice(const std::shared_ptr<ZVSoundConfigItem>& preset,
                                            std::function<void(ZVVideoEditViewController&)> then) {
    ui::ProgressHUD::showHUDAddedTo(viewContent_, true);
    ++voiceChanges_;
    std::weak_ptr<ZVVideoEditViewController> weak =
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    auto step = [weak, then = std::move(then)] {
        auto self = weak.lock();
        if (!self) return;
        --self->voiceChanges_;
        // The spinners only: the progress overlay belongs to its own steps.
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(self->viewContent_))
            if (hud != self->videoProcessHud_) hud->hide(true);
        then(*self);
    };
    // The change reports on its audio queue, which waits here until the main
    // thread has run the step; a report made on the main thread itself (no
    // clips, or none with a recording) runs the step inline.
    auto report = [step] { foundation::DispatchQueue::main().sync(step); };
    ZVSoundChange::changeAudio(remix_->audios(), preset, report,
                               [report](const foundation::Error&) { report(); });
}

void ZVVideoEditViewController::addRecognitionTask(
    const std::shared_ptr<ZVVoiceRecognitionTask>& task) {
    pendingVoiceTasks_.push_back(task);
    ZVVoiceRecognitionManager::sharedInstance().addTask(task);
}

void ZVVideoEditViewController::startAudioToVoiceRecognize() {
    if (!voiceRecognizeTaskArray_) voiceRecognizeTaskArray_.emplace();
    finishVoiceCount_ = 0;
    totleVoiceTask_ = 0;
    const auto& audios = remix_->audios();
    for (std::size_t i = 0; i < audios.size(); ++i) {
        const auto& audio = audios[i];
        if (!audio || audio->voiceRecognitionStatus() == ZVAudioItem::Recognised) continue;
        auto task = ZVVoiceRecognitionTask::initWithAudioItem(audio);
        task->setTag(static_cast<std::int64_t>(i));
        if (task->errorCode() != ZVVoiceRecognitionTask::kReady) {
            // No recording or no speech: nothing to recognise, now or later.
            audio->setVoiceRecognitionStatus(ZVAudioItem::Recognised);
            continue;
        }
        ++totleVoiceTask_;
        addRecognitionTask(task);
    }
    if (totleVoiceTask_ == 0)
        playAction();
    else
        showVideoProcessHud(kRecognisingText, 0);
}

void ZVVideoEditViewController::voiceRecognitionFinish(
    const std::shared_ptr<ZVVoiceRecognitionTask>& task,
    const std::optional<foundation::Error>& error) {
    // Another editor's task (one closed earlier) must not touch this remix.
    const auto pending = std::find(pendingVoiceTasks_.begin(), pendingVoiceTasks_.end(), task);
    if (!task || pending == pendingVoiceTasks_.end()) return;
    pendingVoiceTasks_.erase(pending);

    const auto index = static_cast<std::size_t>(task->tag());
    if (index < remix_->videos().size() && index < remix_->audios().size()) {
        std::vector<std::shared_ptr<ZVTitleItem>> titles;
        for (const auto& result : task->recognitionResult()) {
            auto title = ZVTitleItem::initWithTitle(result.text, nullptr);
            title->setTimeRange(av::TimeRange::make(
                av::MediaTime::make(0, 600), fromMilliseconds(result.speechRange.getLength())));
            title->setStartTimeInTimeline(fromMilliseconds(result.speechRange.start()));
            titles.push_back(std::move(title));
        }
        const auto& video = remix_->videos()[index];
        remix_->deleteTitleItemsInVideo(video);
        remix_->addTitleItems(titles, video);
        const auto& audio = remix_->audios()[index];
        if (!error) {
            audio->setVoiceRecognitionStatus(ZVAudioItem::Recognised);
        } else {
            audio->setVoiceRecognitionStatus(ZVAudioItem::RecognitionFailed);
            voiceRecognizeTaskArray_->push_back(task);
        }
    }
    std::weak_ptr<ZVVideoEditViewController> weak =
        std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    // After this report's handling has finished.
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->onVoiceRecognizeTaskFinish();
    });
}

void ZVVideoEditViewController::onVoiceRecognizeTaskFinish() {
    if (++finishVoiceCount_ != totleVoiceTask_) return;
    for (const auto& audio : remix_->audios())
        ZVRemixManager::sharedInstance().replaceRemixDraftItem(audio, remix_);
    hideVideoProcessHud(0);
    reloadComposition();
    playAction();
}

void ZVVideoEditViewController::retryVoiceRecognizeTask() {
    if (!voiceRecognizeTaskArray_ || voiceRecognizeTaskArray_->empty()) return;
    showVideoProcessHud(kRecognisingText, 0);
    finishVoiceCount_ = 0;
    totleVoiceTask_ = static_cast<long>(voiceRecognizeTaskArray_->size());
    const auto kept = std::exchange(*voiceRecognizeTaskArray_, {});
    for (const auto& failed : kept) {
        // A task keeps the results of its run: a fresh one for the same clip.
        auto task = ZVVoiceRecognitionTask::initWithAudioItem(failed->audioItem<ZVAudioItem>());
        task->setTag(failed->tag());
        addRecognitionTask(task);
    }
}

void ZVVideoEditViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                              long buttonIndex) {
    if (alertView.tag() == 1 && buttonIndex == 1) retryVoiceRecognizeTask();
}
