/*
 * Drives each post through its publish pipeline. A new local post is stored and listed as
 * publishing under the current sign-in, and its files are uploaded on a background queue. The
 * publish request then goes out signed as the account that started it, ending in finishSuccess or
 * finishFailure on the main queue. A Run carries the post together with the sign-in ticket,
 * account ticket and draft store captured at the start, so results arriving after a sign-out or a
 * change of user touch only that run's store and never the new session's lists. Progress reaches
 * delegates as a description plus a fraction scaled per stage.
 */
#include <algorithm>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostChannelManager+Pipeline.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "media/ZorResourceUploader.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

using PostPtr = ZVPostChannelManager::PostPtr;
using Text = ZVPostChannelManager::Text;
using Number = ZVPostChannelManager::Number;

namespace {

bool empty(const Text& text) {
    return foundation::isNullOrEmpty(text);
}

foundation::DispatchQueue& mainQueue() {
    return foundation::DispatchQueue::main();
}

// A new local post of the signed-in user: its kind, channel and author.
PostPtr newLocalPost(Number channelId, long long type, long long resourceType) {
    auto post = ZVPostModel::init();
    post->channelId = channelId;
    post->type = type;
    post->resourceType = resourceType;
    if (auto me = AccountManager::sharedAccountManager().myInfo()) {
        post->userInfoSimple->uid = me->uid;
        post->userInfoSimple->avatarUrl = me->avatarUrl;
        post->userInfoSimple->nickName = me->nickName;
    }
    post->createTime = foundation::nowMilliseconds();
    post->localStatus = ZVPostModel::Publishing;
    return post;
}

float identity(float p) {
    return p;
}

void removeFrom(ZVPostChannelManager::PostList& list, const PostPtr& post) {
    // Removes every entry holding this same pointer, compared by identity rather than by localId.
    list.erase(std::remove(list.begin(), list.end(), post), list.end());
}

}  // namespace

// ---- Runs

ZVPostChannelManager::RunPtr ZVPostChannelManager::startRun(const PostPtr& post,
                                                            bool finalAlbumReport) {
    auto run = std::make_shared<Run>();
    run->post = post;
    // Tickets are taken once, here, so every later step still knows which sign-in and account the
    // post belongs to.
    run->signIn = signIn_.ticket();
    run->owner = AccountManager::sharedAccountManager().signInTicket();
    // The draft store path is kept for deleteVideoDraft, which opens that store itself if another
    // user's store is open by then.
    run->draftStore = ZVDirectoryManager::sharedDirectoryManager().getRemixDatabase();
    run->finalAlbumReport = finalAlbumReport;
    return run;
}

std::shared_ptr<ZVPostChannelDatabase> ZVPostChannelManager::storeOf(
    const SignInTicket& ticket) const {
    // A run started while signed out has no store to touch.
    if (!ticket.startedSignedIn()) return nullptr;
    if (auto session = signIn_.ifCurrent(ticket)) return session->database;
    // The same user signed in again: the store that is open is theirs.
    if (auto session = this->session(); session && signIn_.currentUser() == ticket.user())
        return session->database;
    // Otherwise the owner's store is opened anew by user, so a finished post still leaves that
    // user's rows.
    return std::make_shared<ZVPostChannelDatabase>(ticket.user());
}

std::shared_ptr<ZVPostChannelManager::Session> ZVPostChannelManager::sessionOf(
    const Run& run) const {
    // Null once the run's sign-in has ended, even if the same user has signed in again since.
    return signIn_.ifCurrent(run.signIn);
}

ZVPostChannelManager::RunPtr ZVPostChannelManager::beginLocalPost(const PostPtr& post,
                                                                  bool finalAlbumReport) {
    auto run = startRun(post, finalAlbumReport);
    // When signed out, the post is neither stored nor listed, but the pipeline still runs and is
    // announced.
    if (session()) {
        session()->database->addLocalPost(post);
        session()->publishingPostList.push_back(post);
    }
    // Delegates learn of the new post on the main queue, after it has been stored and listed.
    mainQueue().async([post] {
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& o) { o.onChannel(post->channelId, post); });
    });
    return run;
}

void ZVPostChannelManager::updateRow(const Run& run) {
    // Once the run's sign-in has ended, the row is left as it is.
    if (auto session = sessionOf(run)) session->database->updateLocalPost(run.post);
}

bool ZVPostChannelManager::isAbandoned(const Run& run) const {
    auto session = sessionOf(run);
    // A run whose sign-in has ended is not abandoned: it keeps going, and its result settles
    // against the owner's store.
    if (!session) return false;
    const auto& list = session->publishingPostList;
    // Abandoned means the post is no longer in the session's publishing list.
    return std::find(list.begin(), list.end(), run.post) == list.end();
}

void ZVPostChannelManager::reportProgress(const PostPtr& post, const Text& description,
                                          float progress) {
    zvbus::broadcast<ZVPostChannelManagerDelegate>(
        [&](ZVPostChannelManagerDelegate& o) { o.onPublishPost(post, description, progress); });
}

// ---- Uploads

void ZVPostChannelManager::upload(const RunPtr& run, const Text& path, long long kind,
                                  std::function<void(float)> progress,
                                  std::function<void(std::string url)> done) {
    // A post deleted meanwhile uploads nothing more.
    if (isAbandoned(*run)) return;
    // Hashing and reading a video takes a while: never on the main queue.
    foundation::DispatchQueue::global().async([this, run, path, kind, progress, done] {
        // Success and failure hop back to the main queue, so done and finishFailure always run
        // there, while progress is called on the uploader's own thread.
        ZorResourceUploader::sharedInstance().upload(
            path.value_or(""), kind,
            [done](std::string url, std::string) { mainQueue().async([done, url] { done(url); }); },
            [this, run](const foundation::Error& error) {
                mainQueue().async([this, run, error] { finishFailure(run, error); });
            },
            [progress](std::string, float p) {
                // An empty progress function is allowed.
                if (progress) progress(p);
            });
    });
}

std::function<void(float)> ZVPostChannelManager::reportOnMain(const RunPtr& run, Text description,
                                                              std::function<float(float)> scale) {
    // Captures the post rather than the run, and scales on the calling thread before posting.
    // Example: with 0.1f + 0.9f * p, an upload at p = 0.5 reports 0.55.
    return [this, post = run->post, description, scale](float p) {
        const float value = scale(p);
        mainQueue().async(
            [this, post, description, value] { reportProgress(post, description, value); });
    };
}

void ZVPostChannelManager::uploadCover(const RunPtr& run, const Text& description,
                                       std::function<void()> next) {
    const auto& post = run->post;
    // Skipped when a cover URL already exists, when no cover path is given, or when the file is
    // missing; next then runs at once on the caller's thread.
    if (!empty(post->coverUrl) || empty(post->localCoverPath) ||
        !foundation::FileManager::fileExists(*post->localCoverPath)) {
        next();
        return;
    }
    upload(run, post->localCoverPath, ZVPostModel::Image,
           reportOnMain(run, description, [](float p) { return 0.1f * p; }),
           [this, run, next](std::string url) {
               run->post->coverUrl = url;
               updateRow(*run);
               next();
           });
}

void ZVPostChannelManager::sendPublishRequest(const RunPtr& run) {
    // Checked again here, as the post can leave the publishing list while its files are uploading.
    if (isAbandoned(*run)) return;
    // An upload can outlast its owner's sign-in: the post then stays that
    // user's failed post, in their store for a retry, and never goes out
    // under whoever is signed in now.
    const auto signer = AccountManager::sharedAccountManager().signerFor(run->owner);
    // If the owner has no signer, the run ends as a failure and the stored row is kept.
    if (!signer) return finishFailure(run, ZVReplyEnvelope::localError("未登录"));
    ZVPostChannelRequestOperator::publishPost(
        run->post, *signer,
        [this, run](PostPtr post) {
            // Only publishAlbum asks for this report; runs rebuilt by onPublishSuccess never do.
            if (run->finalAlbumReport) reportProgress(post, "套图进度", 1.0f);
            finishSuccess(run);
        },
        [this, run](const foundation::Error& error) { finishFailure(run, error); });
}

// ---- Results

void ZVPostChannelManager::onPublishSuccess(const PostPtr& post) {
    // A result that arrives from outside the pipeline gets a fresh run with the current tickets,
    // so it settles against the current sign-in and draft store.
    if (post) finishSuccess(startRun(post, false));
}

void ZVPostChannelManager::onPublishFailed(const PostPtr& post, const foundation::Error& error) {
    if (post) finishFailure(startRun(post, false), error);
}

void ZVPostChannelManager::finishSuccess(const RunPtr& run) {
    const auto& post = run->post;
    // Taken first, so the channel update below happens only while the sign-in that made the post
    // is still current.
    auto session = sessionOf(*run);
    // The row goes from its owner's store, whoever is signed in now: a row
    // left behind would show as failed and be published twice by a retry.
    if (auto store = storeOf(run->signIn)) store->deleteLocalPost(post->localId);
    // The video's draft is removed from the store captured when the run started.
    if (post->localDraftId) deleteVideoDraft(post->localDraftId, run->draftStore);
    // The list removal and the status change happen on the main queue, before delegates hear of
    // the finish.
    mainQueue().async([this, run] {
        if (auto current = sessionOf(*run)) removeFrom(current->publishingPostList, run->post);
        run->post->localStatus = ZVPostModel::Published;
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& o) { o.onPublishPostFinish(run->post); });
    });
    // Only into the channel list of the sign-in the post was made in.
    if (session) checkAndUpdateChannelByPostModel(post, nullptr);
}

void ZVPostChannelManager::finishFailure(const RunPtr& run, const foundation::Error& error) {
    // The stored row is kept, so the post reloads as failed; only the list entry and the status
    // change here.
    mainQueue().async([this, run, error] {
        if (auto current = sessionOf(*run)) removeFrom(current->publishingPostList, run->post);
        run->post->localStatus = ZVPostModel::Failed;
        zvbus::broadcast<ZVPostChannelManagerDelegate>(
            [&](ZVPostChannelManagerDelegate& o) { o.onPublishPostError(error, run->post); });
    });
}

// ---- The single-resource kinds

void ZVPostChannelManager::publishVideoPost(const Text& videoPath, long long videoDurationMS,
                                            Number channelId, const Text& coverFilePath,
                                            const Text& content, Number draftId,
                                            const Text& outsideLink, const Text& outsideLinkDesc,
                                            Number reward, bool /*forMembership*/, Number price) {
    // A missing channel or video path publishes nothing and reports nothing.
    if (!channelId || empty(videoPath)) return;
    auto post = newLocalPost(channelId, ZVPostModel::Video, ZVPostModel::Movie);
    post->localResourcePath = videoPath;
    post->localCoverPath = coverFilePath;
    post->resourceDuration = videoDurationMS;
    post->content = content;
    post->localDraftId = draftId;
    post->outsideLink = outsideLink;
    post->outsideLinkDesc = outsideLinkDesc;
    post->rewardId = reward;
    post->price = price;
    // A priced video is featured content; -1 means no price.
    post->choice = price.value_or(0) != -1 ? 1 : 0;
    // A file with no readable video track records a size of 0 by 0.
    const auto size = videoSize(*videoPath);
    (*post->resourceInfoDict)["resourceWidth"] = size.first;
    (*post->resourceInfoDict)["resourceHeight"] = size.second;

    auto run = beginLocalPost(post);
    // The cover goes first, up to 0.1, and then the video fills the bar from 0.1 to 1.0.
    uploadCover(run, "图片进度", [this, run] {
        upload(run, run->post->localResourcePath, ZVPostModel::Movie,
               reportOnMain(run, "视频进度", [](float p) { return 0.1f + 0.9f * p; }),
               [this, run](std::string url) {
                   run->post->resourceUrl = url;
                   sendPublishRequest(run);
               });
    });
}

void ZVPostChannelManager::publishRespondComment(
    const std::shared_ptr<ZVChannelCommentModel>& comment, Number channelId, const Text& content,
    const Text& resourcePath, long long resourceType, long long voiceDurationMS) {
    // A reply needs its comment; the channel id is not checked here.
    if (!comment) return;
    auto post = newLocalPost(channelId, ZVPostModel::Reply, resourceType);
    post->content = content;
    post->localResourcePath = resourcePath;
    post->resourceDuration = voiceDurationMS;
    post->respondCommentModel = comment;

    auto run = beginLocalPost(post);
    // A reply with no resource skips the upload and goes straight to the request.
    if (empty(resourcePath)) {
        sendPublishRequest(run);
        return;
    }
    upload(run, resourcePath, resourceType, reportOnMain(run, "进度", identity),
           [this, run](std::string url) {
               // The full bar is reported before the request goes out, so it stays full while the
               // request is pending.
               reportProgress(run->post, "进度", 1.0f);
               run->post->resourceUrl = url;
               sendPublishRequest(run);
           });
}

void ZVPostChannelManager::publishPicture(const Text& picturePath, const Text& content,
                                          Number channelId, double width, double height,
                                          bool /*forMembership*/) {
    if (!channelId || empty(picturePath)) return;
    auto post = newLocalPost(channelId, ZVPostModel::Picture, ZVPostModel::Image);
    post->localResourcePath = picturePath;
    post->content = content;
    (*post->resourceInfoDict)["resourceWidth"] = width;
    (*post->resourceInfoDict)["resourceHeight"] = height;
    auto run = beginLocalPost(post);
    upload(run, picturePath, ZVPostModel::Image, reportOnMain(run, "进度", identity),
           [this, run](std::string url) {
               run->post->resourceUrl = url;
               sendPublishRequest(run);
           });
}

void ZVPostChannelManager::publishText(const Text& text, Number channelId) {
    if (!channelId || empty(text)) return;
    auto post = newLocalPost(channelId, ZVPostModel::TextPost, ZVPostModel::None);
    post->content = text;
    // With nothing to upload, the post is stored, listed and sent at once.
    sendPublishRequest(beginLocalPost(post));
}

void ZVPostChannelManager::publishVoice(const Text& voicePath, long long voiceDurationMS,
                                        Number channelId) {
    if (!channelId || empty(voicePath)) return;
    auto post = newLocalPost(channelId, ZVPostModel::Voice, ZVPostModel::Audio);
    post->localResourcePath = voicePath;
    post->resourceDuration = voiceDurationMS;
    auto run = beginLocalPost(post);
    upload(run, voicePath, ZVPostModel::Audio, reportOnMain(run, "语音进度", identity),
           [this, run](std::string url) {
               run->post->resourceUrl = url;
               sendPublishRequest(run);
           });
}
