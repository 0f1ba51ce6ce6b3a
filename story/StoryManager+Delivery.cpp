/*
 * Sends a story's files and then its record to the server, tracking each call in a Delivery shared
 * by the upload callbacks. delieverStory registers the delivery and its cancel batch under the
 * story's uuid and starts one upload per resource. progressStep and completionStep run on upload
 * threads and feed StoryDeliveryProgress. Once the last file finishes, uploadsFinished runs on the
 * main thread and either reports the first error or calls publish, which creates or modifies the
 * story with the owner's credentials. stopDelieverStory cancels the batch and marks the delivery
 * stopped, so later callbacks report only cancellation.
 */
#include <atomic>

#include "media/ZorResouceOperateCanceler.h"
#include "media/ZorResourceManager.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "story/StoryDeliveryProgress.h"
#include "story/StoryManager.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryServerModel.h"

namespace {

// Runs at once on the main thread, else queued to it: the manager's lists
// live there, while upload callbacks come from the storage client's threads.
void onMain(std::function<void()> work) {
    if (foundation::RunLoop::main().isCurrentThread())
        work();
    else
        foundation::DispatchQueue::main().async(std::move(work));
}

// An unsigned millisecond reading, matching the unsigned throttle arithmetic in progressStep and
// StoryDeliveryProgress.
unsigned long long nowMilliseconds() {
    return static_cast<unsigned long long>(foundation::nowMilliseconds());
}

}  // namespace

// One call of delieverStory, shared by the handlers of its uploads.
struct StoryManager::Delivery {
    StoryPtr story;
    std::function<void(Text)> success;
    Failure failure;
    StoryDeliveryProgress progress;
    // Time of the last cancel broadcast after a stop, which throttles those broadcasts to one per
    // 100 ms.
    std::atomic<unsigned long long> lastCancelReport{0};
    // Set by a stop; read by the upload callbacks on their threads.
    std::atomic<bool> stopped{false};
    // One canceler covers all uploads of this call. It is also stored in deliverStoryToCanceler_
    // so that a stop can reach it.
    std::shared_ptr<ZorResouceUploadsCanceler> batch =
        std::make_shared<ZorResouceUploadsCanceler>();
    // The sign-in that started it: the story goes out under that user only.
    AccountManager::SignInTicket owner = AccountManager::sharedAccountManager().signInTicket();

    // progress is built from the resource keys, so its total is the number of files this delivery
    // waits for.
    Delivery(StoryPtr s, std::function<void(Text)> ok, Failure fail,
             const std::vector<std::string>& keys)
        : story(std::move(s)), success(std::move(ok)), failure(std::move(fail)), progress(keys) {}
};

bool StoryManager::delieverStory(const StoryPtr& story, std::function<void(Text)> success,
                                 Failure failure) {
    // A story already marked uploading is refused. This includes a stopped story whose create or
    // modify is still awaiting its answer.
    if (!story || story->isUploading) return false;
    story->isUploading = true;
    story->isCancelUploading = false;
    // Listed here so stopDelieverAllStory can reach the story. A failure, a success or a stop
    // removes it again.
    uploadingStoryList_.push_back(story);

    // The file keys are read once, so later edits to the story do not change what this delivery
    // uploads or waits for.
    const std::vector<std::string> resources = story->resources();
    auto delivery =
        std::make_shared<Delivery>(story, std::move(success), std::move(failure), resources);
    postStoryBroadcast<EventUploadListener>(
        [story](EventUploadListener& l) { l.uploadStoryProgress(story, 0.0f); });

    // The batch handle goes into the map first, so uploads that finish
    // during this call find it there.
    deliverStoryToCanceler_[story->uuid] = delivery->batch;
    // Keyed by uuid. A newer delivery of the same story replaces this entry, which is why
    // forgetDelivery checks identity.
    runningDeliveries_[story->uuid] = delivery;
    // With no files, the delivery goes straight on to publishing, on this thread, before
    // returning.
    if (resources.empty()) {
        uploadsFinished(delivery);
        return true;
    }
    // Callbacks hold the manager weakly and do nothing once it is gone. Each callback holds the
    // delivery, which keeps it alive until they end.
    std::weak_ptr<StoryManager> weak = weak_from_this();
    ZorResouceUploadsCanceler::Cancelers handles;
    for (const std::string& key : resources) {
        auto handle = ZorResourceManager::sharedInstance().uploadResource(
            key,
            [weak, delivery, key] {
                if (auto self = weak.lock()) self->completionStep(delivery, key, std::nullopt);
            },
            [weak, delivery, key](const foundation::Error& error) {
                if (auto self = weak.lock()) self->completionStep(delivery, key, error);
            },
            [weak, delivery, key](float fraction) {
                if (auto self = weak.lock()) self->progressStep(delivery, key, fraction);
            });
        // A null handle is left out of the batch, so cancelling the batch does not reach that
        // upload.
        if (handle) handles.push_back(handle);
    }
    delivery->batch->setCancelers(std::move(handles));
    return true;
}

void StoryManager::progressStep(const std::shared_ptr<Delivery>& delivery, const std::string& key,
                                float fraction) {
    // The delivery holds the story, so this reference stays valid for the whole call.
    const StoryPtr& story = delivery->story;
    const unsigned long long now = nowMilliseconds();
    // After a stop, progress no longer updates the fractions. For example, with the last cancel
    // report at 5000, a callback at 5080 returns, and one at 5101 queues the cancel and its
    // broadcast.
    if (delivery->stopped) {
        if (now - delivery->lastCancelReport.load() <= 100) return;
        delivery->lastCancelReport = now;
        // Cancels this delivery's own uploads, even after a new delivery of
        // the story took its place in the map.
        foundation::DispatchQueue::main().async([batch = delivery->batch, story] {
            batch->cancel();
            zvbus::broadcast<EventUploadListener>(
                [&](EventUploadListener& l) { l.uploadStoryCancel(story); });
        });
        return;
    }
    // record yields a mean only when more than 10 ms have passed since its last report; the
    // broadcast is then queued to the main queue.
    if (auto mean = delivery->progress.record(key, fraction, now))
        postStoryBroadcast<EventUploadListener>(
            [story, mean = *mean](EventUploadListener& l) { l.uploadStoryProgress(story, mean); });
}

void StoryManager::completionStep(const std::shared_ptr<Delivery>& delivery, const std::string& key,
                                  std::optional<foundation::Error> error) {
    // Only the completion that finishes the last file goes on; the others are only counted. On a
    // stopped delivery, uploadsFinished later returns without doing anything.
    if (!delivery->progress.finish(key, std::move(error))) return;
    std::weak_ptr<StoryManager> weak = weak_from_this();
    onMain([weak, delivery] {
        if (auto self = weak.lock()) self->uploadsFinished(delivery);
    });
}

void StoryManager::uploadsFinished(const std::shared_ptr<Delivery>& delivery) {
    const StoryPtr story = delivery->story;
    // A stop has already undone the bookkeeping and broadcast the cancel, so nothing more is
    // reported.
    if (delivery->stopped) return;
    // Removes the running entry only if it still belongs to this delivery.
    forgetDelivery(delivery);
    // One failed file fails the whole delivery, and the earliest stored error is the one passed
    // on.
    if (auto error = delivery->progress.firstError()) {
        postStoryBroadcast<EventUploadListener>([story, error = *error](EventUploadListener& l) {
            l.uploadStoryResult(story, false, error);
        });
        removeFromUploading(story);
        takeCanceler(story);
        story->isUploading = false;
        if (delivery->failure) delivery->failure(*error);
        return;
    }
    takeCanceler(story);
    publish(delivery);
}

void StoryManager::publish(const std::shared_ptr<Delivery>& delivery) {
    const StoryPtr story = delivery->story;
    // Credentials for the sign-in that started the delivery; there are none once that user has
    // signed out.
    const auto me = AccountManager::sharedAccountManager().credentialsFor(delivery->owner);
    std::weak_ptr<StoryManager> weak = weak_from_this();
    // The story stays marked as uploading until the server has answered, so
    // a second delivery cannot send the create again meanwhile.
    publishingStories_.insert(story->uuid);
    // Both outcomes clear isUploading and the publishing mark first, so the story can be delivered
    // again.
    auto onSuccess = [weak, delivery](std::shared_ptr<StoryServerModel> model) {
        const StoryPtr& story = delivery->story;
        story->isUploading = false;
        if (auto self = weak.lock()) self->publishingStories_.erase(story->uuid);
        story->updateUseServerModel(model);
        if (auto self = weak.lock()) {
            self->removeFromUploading(story);
            // Once published, the story is removed from the undelivered cache.
            self->deleteStoryFromUndelieveredCache(story);
        }
        // Both broadcasts run in one main-queue task, so listeners see the upload result before
        // the new-story notice.
        foundation::DispatchQueue::main().async([story] {
            zvbus::broadcast<EventUploadListener>(
                [&](EventUploadListener& l) { l.uploadStoryResult(story, true, std::nullopt); });
            zvbus::broadcast<StoryDateListener>(
                [&](StoryDateListener& l) { l.onServerAddNewStory(story); });
        });
        // Passes on the reply's messageId, or none when the reply carried no model.
        if (delivery->success) delivery->success(model ? model->messageId : std::nullopt);
    };
    auto onFailure = [weak, delivery](const foundation::Error& error) {
        const StoryPtr& story = delivery->story;
        story->isUploading = false;
        if (auto self = weak.lock()) self->publishingStories_.erase(story->uuid);
        // The story is left in the undelivered cache, so a failed publish can be retried.
        if (auto self = weak.lock()) self->removeFromUploading(story);
        postStoryBroadcast<EventUploadListener>(
            [story, error](EventUploadListener& l) { l.uploadStoryResult(story, false, error); });
        if (delivery->failure) delivery->failure(error);
    };
    // Its owner has signed out: nothing goes out under whoever is signed in
    // now; the story stays queued for its owner.
    if (!me) return onFailure(ZVReplyEnvelope::localError("未登录"));
    // A server story is modified and a local one is created; both send the record built by
    // getStoryModel.
    if (story->isServerStory())
        StoryRequestOperator::storyModify(StoryModifyRequestParams(me->uid, me->token),
                                          story->getStoryModel(), onSuccess, onFailure);
    else
        StoryRequestOperator::storyUpload(StoryUploadRequestParams(me->uid, me->token),
                                          story->getStoryModel(), onSuccess, onFailure);
}

void StoryManager::stopDelieverStory(const StoryPtr& story) {
    if (!story) return;
    auto it = deliverStoryToCanceler_.find(story->uuid);
    // Cancels the uploads held by whichever batch is registered for this uuid.
    if (it != deliverStoryToCanceler_.end()) it->second->cancel();
    if (auto running = runningDeliveries_.find(story->uuid); running != runningDeliveries_.end()) {
        // Marking the delivery stopped turns its remaining progress callbacks into cancel reports
        // and makes uploadsFinished return early.
        running->second->stopped = true;
        runningDeliveries_.erase(running);
    }
    removeFromUploading(story);
    // A create or modify already sent cannot be taken back: the story stays
    // marked until its answer, so it is not sent twice.
    if (!publishingStories_.count(story->uuid)) story->isUploading = false;
    // Stays set until the next delieverStory clears it.
    story->isCancelUploading = true;
    // Broadcast at once on the calling thread instead of being queued.
    zvbus::broadcast<EventUploadListener>(
        [&](EventUploadListener& l) { l.uploadStoryCancel(story); });
}

void StoryManager::stopDelieverAllStory() {
    // Iterates a copy because each stopDelieverStory call removes its story from
    // uploadingStoryList_.
    const StoryList uploading = uploadingStoryList_;
    for (const auto& story : uploading) stopDelieverStory(story);
}

void StoryManager::removeFromUploading(const StoryPtr& story) {
    // Matches by uuid, so a copy of the story is removed as well.
    std::erase_if(uploadingStoryList_, [&](const StoryPtr& s) { return s->isEqual(*story); });
}

void StoryManager::forgetDelivery(const std::shared_ptr<Delivery>& delivery) {
    auto it = runningDeliveries_.find(delivery->story->uuid);
    if (it != runningDeliveries_.end() && it->second == delivery) runningDeliveries_.erase(it);
}

// Removes the uuid's canceler and returns it, or null when none is registered.
std::shared_ptr<ZorResouceUploadsCanceler> StoryManager::takeCanceler(const StoryPtr& story) {
    auto it = deliverStoryToCanceler_.find(story->uuid);
    if (it == deliverStoryToCanceler_.end()) return nullptr;
    auto canceler = it->second;
    deliverStoryToCanceler_.erase(it);
    return canceler;
}
