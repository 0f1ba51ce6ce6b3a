/*
 * Handles user actions on posts and followed users for the manager. These are retrying a failed
 * publish through the upload pipeline, deleting, reading, unlocking and marking posts, and
 * following or unfollowing users. Server work goes through ZVPostChannelRequestOperator, and its
 * results are passed back on the main queue. Posts without a server id are handled locally
 * instead. Follow results are routed by the sign-in ticket taken when the request started, so a
 * late reply updates the store of the user who asked.
 */
#include <algorithm>

#include "app/ZVExtensionCenter.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostChannelManager+Pipeline.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"

using PostPtr = ZVPostChannelManager::PostPtr;
using Number = ZVPostChannelManager::Number;
using Failure = ZVPostChannelManager::Failure;

namespace {

foundation::DispatchQueue& mainQueue() {
    return foundation::DispatchQueue::main();
}

// The caller's failure, always on the main queue.
Failure failureOnMain(Failure failure) {
    // The wrapper may run on any thread; it copies the error, hops to the main queue and skips an
    // empty failure there.
    return [failure](const foundation::Error& error) {
        mainQueue().async([failure, error] {
            if (failure) failure(error);
        });
    };
}

std::function<void()> successOnMain(std::function<void()> success) {
    return [success] {
        mainQueue().async([success] {
            if (success) success();
        });
    };
}

void broadcastUpdated(const PostPtr& post) {
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& o) { o.onPostUpdated(post); });
}

bool empty(const std::optional<std::string>& text) {
    return foundation::isNullOrEmpty(text);
}

// Upload kind and description of a retried main file, by resource type.
struct MainFile {
    long long kind;
    std::optional<std::string> description;
};
// Any other resource type is uploaded with the Image kind and no progress description.
MainFile mainFileOf(long long resourceType) {
    switch (resourceType) {
        case ZVPostModel::Movie:
            return {ZVPostModel::Movie, "视频进度"};
        case ZVPostModel::Audio:
            return {ZVPostModel::Audio, "音频进度"};
        case ZVPostModel::Image:
            return {ZVPostModel::Image, "进度"};
        default:
            return {ZVPostModel::Image, std::nullopt};
    }
}

}  // namespace

// ---- Retry

void ZVPostChannelManager::retryPublishPost(const PostPtr& post) {
    // A post already in the session's publishing list, the same object compared by pointer, is not
    // started twice; with no session the retry runs untracked.
    if (!post) return;
    if (session()) {
        auto& list = session()->publishingPostList;
        if (std::find(list.begin(), list.end(), post) != list.end()) return;
        list.push_back(post);
    }
    post->localStatus = ZVPostModel::Publishing;
    auto run = startRun(post, false);

    // With no local resource, cover or photos there is nothing to upload, so the publish request
    // goes out directly.
    const bool hasPhotos = post->photosArray && !post->photosArray->empty();
    if (empty(post->localResourcePath) && empty(post->localCoverPath) && !hasPhotos) {
        sendPublishRequest(run);
        return;
    }
    // The cover goes first, and the main file starts only after the cover succeeds.
    uploadCover(run, "图片进度", [this, run] { uploadMainFile(run); });
}

void ZVPostChannelManager::uploadMainFile(const RunPtr& run) {
    const auto& post = run->post;
    // Albums upload their photos in the photo stage instead of a single main file.
    if (post->type == ZVPostModel::Album) {
        runPhotoStage(run);
        return;
    }
    // A resource already uploaded by an earlier attempt is not sent again.
    if (!empty(post->resourceUrl)) {
        sendPublishRequest(run);
        return;
    }
    const MainFile file = mainFileOf(post->resourceType.value_or(0));
    // Main-file progress maps to 0.1 through 1.0 of the whole; for example, half the file reports
    // 0.1 + 0.9 × 0.5 = 0.55.
    upload(run, post->localResourcePath, file.kind,
           reportOnMain(run, file.description, [](float p) { return 0.1f + 0.9f * p; }),
           [this, run](std::string url) {
               // The address is kept on the post before publishing, so a later retry skips this
               // upload.
               run->post->resourceUrl = url;
               sendPublishRequest(run);
           });
}

// ---- Post actions

void ZVPostChannelManager::deletePost(const PostPtr& post, std::function<void()> success,
                                      Failure failure) {
    // A post the server knows is deleted there, and the callbacks reach the caller on the main
    // queue.
    if (post && post->postId) {
        ZVPostChannelRequestOperator::deletePost(post->postId, successOnMain(std::move(success)),
                                                 failureOnMain(std::move(failure)));
        return;
    }
    if (post && !empty(post->localId)) {
        if (session()) {
            session()->database->deleteLocalPost(post->localId);
            // A running pipeline then publishes nothing (see isAbandoned).
            auto& list = session()->publishingPostList;
            // Removal matches by localId, not by pointer, so every list entry with that local id
            // is dropped.
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [&](const PostPtr& p) { return p->localId == post->localId; }),
                list.end());
        }
        // For a local delete, success and the failure below run at once on the caller's thread,
        // not on the main queue.
        if (success) success();
        return;
    }
    if (failure) failure(foundation::Error("参数不正确", -1));
}

void ZVPostChannelManager::queryPostDetail(const PostPtr& post,
                                           std::function<void(PostPtr, Number)> success,
                                           Failure failure) {
    if (post && post->postId) {
        ZVPostChannelRequestOperator::queryPostDetail(
            post->postId,
            [success](PostPtr found, Number mStatus) {
                mainQueue().async([success, found, mStatus] {
                    if (success) success(found, mStatus);
                });
            },
            failureOnMain(std::move(failure)));
        return;
    }
    // A post with no server id is treated as unlocked and reported with status 0.
    mainQueue().async([post, success] {
        if (post) post->unlocked = 1;
        if (success) success(post, 0);
    });
}

void ZVPostChannelManager::unlockPost(const PostPtr& post, std::function<void(PostPtr)> success,
                                      Failure failure) {
    if (post && post->postId) {
        ZVPostChannelRequestOperator::unlockPost(
            post->postId,
            [success](PostPtr unlocked) {
                mainQueue().async([success, unlocked] {
                    if (success) success(unlocked);
                    // Observers hear of the unlock after the caller's success, both on the main
                    // queue.
                    broadcastUpdated(unlocked);
                });
            },
            failureOnMain(std::move(failure)));
        return;
    }
    mainQueue().async([post, success] {
        if (post) post->unlocked = 1;
        if (success) success(post);
    });
}

void ZVPostChannelManager::setOrRemoveChoiceForPost(const PostPtr& post, bool isSet,
                                                    std::function<void()> success,
                                                    Failure failure) {
    ZVPostChannelRequestOperator::setOrRemoveChoice(
        post ? post->postId : std::nullopt, isSet,
        [post, isSet, success] {
            // choice is written on the request's callback thread, before the hop to the main
            // queue.
            post->choice = isSet ? 1 : 0;
            mainQueue().async([post, success] {
                if (success) success();
                broadcastUpdated(post);
            });
        },
        failureOnMain(std::move(failure)));
}

void ZVPostChannelManager::followUser(Number userId, std::function<void()> success,
                                      Failure failure) {
    ZVPostChannelRequestOperator::followUser(
        userId,
        [this, success, signIn = signIn_.ticket()](ChannelPtr channel) {
            // A follow of a user who has signed out since goes to their own
            // store, not into the list of whoever is signed in now.
            if (signIn_.isCurrent(signIn)) {
                followChannel(channel);
            } else if (auto store = storeOf(signIn); store && channel) {
                // The other user's store is queried synchronously, so known is set before the
                // check below, and a channel already there is not added again.
                bool known = false;
                store->queryChannelList([&](ChannelList list) {
                    known = std::any_of(list.begin(), list.end(), [&](const ChannelPtr& c) {
                        return c->channelId == channel->channelId;
                    });
                });
                if (!known) {
                    // A new entry is stamped with the current time as its last update.
                    channel->channelLastUpdateTime = foundation::nowMilliseconds();
                    store->addChannel(channel);
                }
            }
            // The wrapper is built and called at once, so success reaches the caller on the main
            // queue whichever branch ran.
            successOnMain(success)();
        },
        failureOnMain(std::move(failure)));
}

void ZVPostChannelManager::unfollowUser(Number userId, std::function<void()> success,
                                        Failure failure) {
    ZVPostChannelRequestOperator::unfollowUser(
        userId,
        [this, success, signIn = signIn_.ticket()](Number channelId) {
            // As in followUser, a reply for a user no longer signed in removes the channel only
            // from that user's store.
            if (signIn_.isCurrent(signIn))
                unfollowChannel(channelId);
            else if (auto store = storeOf(signIn))
                store->deleteChannel(channelId);
            successOnMain(success)();
        },
        failureOnMain(std::move(failure)));
}
