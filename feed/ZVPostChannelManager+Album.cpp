/*
 * Publishes a photo set in two stages. First the cover is uploaded, and it is reported as the
 * first tenth of the set's progress. Then every photo that has no URL yet is uploaded, all at
 * once. A shared PhotoStage holds each photo's fraction under its lock: throttled progress
 * callbacks from the upload threads schedule one combined figure on the main queue. Each finished
 * photo raises a main-queue counter, and when it reaches the target the publish request goes out.
 */
#include <algorithm>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostChannelManager+Pipeline.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"

using PostPtr = ZVPostChannelManager::PostPtr;
using Text = ZVPostChannelManager::Text;
using Number = ZVPostChannelManager::Number;

namespace {

// Description passed with each progress report of the set's cover and photos.
constexpr const char* kAlbumProgress = "套图进度";
// At most one combined report is scheduled per this many seconds.
constexpr double kReportInterval = 0.1;

// Progress is keyed by photo path, so photos that share a path, or that all lack one, share one
// table entry and one fraction.
std::string keyOf(const ZVPostPhotoModel& photo) {
    return photo.photoPath.value_or("");
}

}  // namespace

void ZVPostChannelManager::publishAlbum(
    const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photos, const Text& title, Number price,
    const Text& coverPath, Number channelId) {
    // An absent title publishes nothing and reports nothing, while an empty one still goes on.
    if (!title) return;
    auto post = ZVPostModel::init();
    post->channelId = channelId;
    post->type = ZVPostModel::Album;
    post->resourceType = ZVPostModel::PhotoSet;
    post->content = title;
    if (auto me = AccountManager::sharedAccountManager().myInfo()) {
        post->userInfoSimple->uid = me->uid;
        post->userInfoSimple->avatarUrl = me->avatarUrl;
        post->userInfoSimple->nickName = me->nickName;
    }
    post->price = price;
    post->localCoverPath = coverPath;
    for (const auto& photo : photos)
        if (photo) post->photosArray->push_back(photo);
    post->choice = 1;
    post->createTime = foundation::nowMilliseconds();

    if (post->photosArray->empty()) {
        // Nothing to upload would leave the set publishing for ever: it fails
        // at once, and nothing is stored.
        post->localStatus = ZVPostModel::Failed;
        foundation::DispatchQueue::main().async([post] {
            const foundation::Error error("参数错误", -1);
            zvbus::broadcast<ZVPostChannelManagerDelegate>(
                [&](ZVPostChannelManagerDelegate& o) { o.onPublishPostError(error, post); });
        });
        return;
    }
    post->localStatus = ZVPostModel::Publishing;

    // Passing true makes the request's success report 1.0, since the combined figure below stops
    // short of it for small sets: three finished photos give 3 / 4 + 0.1 = 0.85.
    auto run = beginLocalPost(post, true);
    upload(run, post->localCoverPath, ZVPostModel::Image,
           reportOnMain(run, kAlbumProgress, [](float p) { return 0.1f * p; }),
           [this, run](std::string url) {
               // The cover URL is written into the stored row before any photo starts.
               run->post->coverUrl = url;
               updateRow(*run);
               runPhotoStage(run);
           });
}

void ZVPostChannelManager::runPhotoStage(const RunPtr& run) {
    auto stage = std::make_shared<PhotoStage>();
    std::vector<std::shared_ptr<ZVPostPhotoModel>> pending;
    for (const auto& photo : *run->post->photosArray) {
        // A photo that already has a non-empty URL counts as done at 1.0 and is not uploaded
        // again, so a set run through this stage again resumes where it stopped.
        const bool uploaded = photo->photoUrl && !photo->photoUrl->empty();
        stage->progress[keyOf(*photo)] = uploaded ? 1.0f : 0.0f;
        if (!uploaded) pending.push_back(photo);
    }
    // Set before any upload starts, so no completion can compare against a zero target.
    stage->target = static_cast<long long>(pending.size());
    if (pending.empty()) {
        sendPublishRequest(run);
        return;
    }

    // The figure of the whole set, recomputed from the table each time: never
    // lower than the last one and never past 1.0.
    auto report = [this, run, stage] {
        std::vector<float> values;
        {
            std::lock_guard lock(stage->lock);
            for (const auto& [path, value] : stage->progress) values.push_back(value);
        }
        float sum = 0;
        for (float v : values) sum += v;
        // Example: three photos at 0.5, 1.0 and 0.0 give 1.5 / (3 + 1) + 0.1 = 0.475.
        float figure = static_cast<float>(sum / static_cast<float>(values.size() + 1) + 0.1);
        // lastFigure is only read and written here on the main queue, so it needs no lock, and
        // clamping keeps the bar from stepping back.
        figure = std::min(std::max(figure, stage->lastFigure), 1.0f);
        stage->lastFigure = figure;
        reportProgress(run->post, kAlbumProgress, figure);
    };

    for (const auto& photo : pending) {
        const std::string key = keyOf(*photo);
        auto progress = [stage, key, report](float p) {
            // On the storage client's threads, several at once.
            bool schedule = false;
            {
                std::lock_guard lock(stage->lock);
                stage->progress[key] = p;
                const double now = foundation::nowSeconds();
                // The first callback always schedules, since 0 marks none yet; later ones schedule
                // only after 0.1 s, so bursts from several uploads collapse into one report.
                if (stage->lastReportTime == 0 || now - stage->lastReportTime > kReportInterval) {
                    stage->lastReportTime = now;
                    schedule = true;
                }
            }
            // Posted outside the lock, because the report takes the lock itself to copy the table.
            if (schedule) foundation::DispatchQueue::main().async(report);
        };
        upload(run, key, ZVPostModel::Image, progress,
               [this, run, stage, photo, key](std::string url) {
                   // Runs on the main queue, because upload posts its done callback there.
                   photo->photoUrl = url;
                   updateRow(*run);
                   {
                       std::lock_guard lock(stage->lock);
                       // Pins the entry at 1.0 even if the last progress callback reported less.
                       stage->progress[key] = 1.0f;
                   }
                   // The counter is only touched on the main queue, and the last completion sends
                   // the request once. A failed photo goes to finishFailure instead, so the count
                   // then never reaches the target.
                   if (++stage->completed == stage->target) sendPublishRequest(run);
               });
    }
}
