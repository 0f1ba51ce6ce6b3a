#pragma once

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ZVExtension.h"
#include "net/ZVRequestExecutor.h"
#include "net/ZVSignInScope.h"
#include "platform/foundation/Error.h"

class ZVChannelCommentModel;
class ZVChannelModel;
class ZVChannelPostSummaryModel;
class ZVPostChannelDatabase;
class ZVPostModel;
class ZVPostPhotoModel;

// Observers of the post and channel data on the observer bus; every method is
// optional and called on the main queue.
class ZVPostChannelManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVPostChannelManagerDelegate";

    // The followed channels, newest first, after every change.
    virtual void onChannelListUpdate(const std::vector<std::shared_ptr<ZVChannelModel>>& list) {}
    // A new local post whose publishing has started.
    virtual void onChannel(std::optional<long long> channelId,
                           const std::shared_ptr<ZVPostModel>& post) {}
    // The server accepted the post; its localStatus is already 0.
    virtual void onPublishPostFinish(const std::shared_ptr<ZVPostModel>& post) {}
    // Publishing failed; its localStatus is already 1.
    virtual void onPublishPostError(const foundation::Error& error,
                                    const std::shared_ptr<ZVPostModel>& post) {}
    // Upload progress of a post being published.
    virtual void onPublishPost(const std::shared_ptr<ZVPostModel>& post,
                               const std::optional<std::string>& description, float progress) {}
    // Unlocked or featured mark changed on the server.
    virtual void onPostUpdated(const std::shared_ptr<ZVPostModel>& post) {}
};

// The signed-in user's post and channel data: the followed channels (in memory
// and in the per-user post database), paging a channel's posts with the
// user's unsent ones, and the upload-then-publish pipeline of every post kind.
//
// All state lives on the main queue: operations are called there and every
// callback and notice arrives there. Upload results are moved to the main
// queue before they touch a post, the lists or the database. A pipeline that
// outlives the sign-in it started in (sign-out, another sign-in) still
// uploads, sends and reports, but writes nothing into the lists or database
// of a later sign-in.
class ZVPostChannelManager {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using PostPtr = std::shared_ptr<ZVPostModel>;
    using ChannelPtr = std::shared_ptr<ZVChannelModel>;
    using ChannelList = std::vector<ChannelPtr>;
    using PostList = std::vector<PostPtr>;
    using Failure = ZVFailure;
    using PostPage = std::function<void(ChannelPtr channel, PostList posts,
                                        bool isFollowChannelOwner, Number mStatus)>;

    static ZVPostChannelManager& sharedInstance();

    // ---- Sign-in, followed channels and channel updates

    // Every call starts afresh: empty lists and the user's database opened.
    void loginByMessageUserId(const Text& messageUserId);
    void logout();

    void loadLocalData();
    void queryServerChannelList();
    void notifyChannelListUpdate();

    ChannelList getCurrentChannelList() const;  // newest first
    ChannelPtr getChannelModelById(Number channelId) const;
    bool isChannelExist(Number channelId) const;
    void followChannel(const ChannelPtr& channel);
    void unfollowChannel(Number channelId);

    // The "msg" object of a channel notice; posts "ShowChannelBadge".
    void onReceiveChannelMessage(const nlohmann::json& message);
    void updateChannelListForPost(const std::shared_ptr<ZVChannelPostSummaryModel>& summary,
                                  const ChannelPtr& channel);
    void checkAndUpdateChannelByPostModel(const PostPtr& post, const ChannelPtr& channel);
    void clearChannelNew(Number channelId);
    void updateChannelModelInfo(const ChannelPtr& channel);

    bool isLoginedForMsg() const { return isLoginedForMsg_; }
    // The list in insertion order (empty while signed out).
    ChannelList channelArray() const;
    std::shared_ptr<ZVPostChannelDatabase> database() const;
    PostList publishingPostList() const;

    // ---- Post paging

    // The newest page, with the user's unsent posts of the channel after it.
    void queryPostForChannel(Number channelId, long long size, PostPage success, Failure failure);
    // Mode 1 older, 2 newer, 3 around the anchor post; server posts only.
    void queryPostForChannel(Number channelId, Number placeholderPostId, long long mode,
                             long long size, PostPage success, Failure failure);
    bool isPostPublishing(const PostPtr& post) const;

    // ---- Publishing

    // forMembership is accepted for the callers and has no effect: the server
    // decides who may see a post.
    void publishVideoPost(const Text& videoPath, long long videoDurationMS, Number channelId,
                          const Text& coverFilePath, const Text& content, Number draftId,
                          const Text& outsideLink, const Text& outsideLinkDesc, Number reward,
                          bool forMembership, Number price);
    void publishRespondComment(const std::shared_ptr<ZVChannelCommentModel>& comment,
                               Number channelId, const Text& content, const Text& resourcePath,
                               long long resourceType, long long voiceDurationMS);
    void publishPicture(const Text& picturePath, const Text& content, Number channelId,
                        double width, double height, bool forMembership);
    void publishText(const Text& text, Number channelId);
    void publishVoice(const Text& voicePath, long long voiceDurationMS, Number channelId);
    // A photo set: the cover, then every photo at once, with one combined progress.
    void publishAlbum(const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photos,
                      const Text& title, Number price, const Text& coverPath, Number channelId);

    void onPublishSuccess(const PostPtr& post);
    void onPublishFailed(const PostPtr& post, const foundation::Error& error);

    // ---- Retry and post actions

    // Publishes a failed post again, uploading only what is still missing.
    void retryPublishPost(const PostPtr& post);
    // An unsent post is deleted here at once (success before returning) and
    // its running pipeline publishes nothing afterwards.
    void deletePost(const PostPtr& post, std::function<void()> success, Failure failure);
    void queryPostDetail(const PostPtr& post, std::function<void(PostPtr, Number mStatus)> success,
                         Failure failure);
    void unlockPost(const PostPtr& post, std::function<void(PostPtr)> success, Failure failure);
    void setOrRemoveChoiceForPost(const PostPtr& post, bool isSet, std::function<void()> success,
                                  Failure failure);
    void followUser(Number userId, std::function<void()> success, Failure failure);
    void unfollowUser(Number userId, std::function<void()> success, Failure failure);

  private:
    ZVPostChannelManager() = default;

    // What one sign-in owns; dropped at sign-out.
    struct Session {
        ChannelList channelArray;
        std::shared_ptr<ZVPostChannelDatabase> database;
        PostList publishingPostList;
        // Channels unfollowed in this sign-in: the server's list, asked
        // before, may still hold them.
        std::set<long long> unfollowed;
    };
    // A running pipeline of one post, tied to the sign-in it started in.
    struct Run;
    struct PhotoStage;
    using RunPtr = std::shared_ptr<Run>;
    using SignInTicket = ZVSignInScope<Session>::Ticket;
    // The store of the user a ticket was taken for: the open one while that
    // sign-in lasts, else that user's file opened for the caller alone; none
    // for work started signed out.
    std::shared_ptr<ZVPostChannelDatabase> storeOf(const SignInTicket& ticket) const;

    // The session when it is still the current one.
    std::shared_ptr<Session> sessionOf(const Run& run) const;
    RunPtr startRun(const PostPtr& post, bool finalAlbumReport);
    // Stores the new post, lists it and announces it.
    RunPtr beginLocalPost(const PostPtr& post, bool finalAlbumReport = false);
    void updateRow(const Run& run);
    void finishSuccess(const RunPtr& run);
    void finishFailure(const RunPtr& run, const foundation::Error& error);
    // True when the post was deleted while its pipeline ran.
    bool isAbandoned(const Run& run) const;

    void sendPublishRequest(const RunPtr& run);
    void reportProgress(const PostPtr& post, const Text& description, float progress);
    // Uploads a file off the main queue. progress runs on the storage client's
    // threads; the URL and a failure come back on the main queue.
    void upload(const RunPtr& run, const Text& path, long long kind,
                std::function<void(float)> progress, std::function<void(std::string url)> done);
    // A progress handler that reports scale(p) under description on the main queue.
    std::function<void(float)> reportOnMain(const RunPtr& run, Text description,
                                            std::function<float(float)> scale);
    void uploadCover(const RunPtr& run, const Text& description, std::function<void()> next);
    void uploadMainFile(const RunPtr& run);
    void runPhotoStage(const RunPtr& run);
    // Deletes the draft and its files from the given remix store.
    void deleteVideoDraft(Number draftId, const std::string& draftStore);
    // Width and height of a video file as shown; (0, 0) without a video track.
    static std::pair<double, double> videoSize(const std::string& path);

    std::atomic<bool> isLoginedForMsg_{false};
    // What the current sign-in owns; none while signed out.
    std::shared_ptr<Session> session() const { return signIn_.current(); }
    ZVSignInScope<Session> signIn_;
};
