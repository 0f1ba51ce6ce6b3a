#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "net/ZVRequestExecutor.h"

class ZVChannelCommentModel;
class ZVChannelModel;
class ZVPostModel;

// The API of posts, channels, channel comments, likes, play counts, the
// featured mark, unlocking and following. One request per call through the
// request pattern; callbacks on the main queue. A missing argument fails
// ("参数不能为空(-1)", code -1; "参数错误" for following) and sends nothing. The signed-in user's
// uid and token are read when the request is prepared, except where the caller names the signer:
// work that waited (an upload, a batch) goes out as the user who started it. Either callback may be
// empty. A success reply whose "data" has not the shape read fails with "数据解析失败", code -1.
class ZVPostChannelRequestOperator {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;
    using Failure = ZVFailure;
    using PostPtr = std::shared_ptr<ZVPostModel>;
    using ChannelPtr = std::shared_ptr<ZVChannelModel>;
    using CommentPtr = std::shared_ptr<ZVChannelCommentModel>;

    // "/post": success hands the same post with postId and indexIdInChannel.
    using Signer = AccountManager::Credentials;
    static void publishPost(const PostPtr& post, const Signer& signer,
                            std::function<void(PostPtr)> success, Failure failure);
    // "/post/listV2", unsigned: a page of the channel around an optional post.
    using PostPage = std::function<void(ChannelPtr channel, std::vector<PostPtr> posts,
                                        bool isFollowChannelOwner, Number mStatus)>;
    static void queryServerPostListV2(Number channelId, Number currentPostId, long long mode,
                                      long long size, PostPage success, Failure failure);
    // "/channel/list": the followed channels.
    static void queryServerChannelList(std::function<void(std::vector<ChannelPtr>)> success,
                                       Failure failure);
    // "/channelComment": the new comment, its author the signed-in user.
    static void publishComment(Text content, Number channelId, Number membershipStatus,
                               std::function<void(CommentPtr)> success, Failure failure);
    static void deleteComment(Number commentId, Number channelId, std::function<void()> success,
                              Failure failure);
    // "/channelComment/list", unsigned; a nil context is sent as "".
    static void queryCommentList(
        Number channelId, long long size, Text context,
        std::function<void(std::vector<CommentPtr>, Text context, bool hasMore)> success,
        Failure failure);
    // GET "/channel/<id>/unreadCommentCount?uid=<uid>".
    static void queryUnreadCommentCount(Number channelId, std::function<void(long long)> success,
                                        Failure failure);
    static void postLike(Number postId, long long count, const Signer& signer,
                         std::function<void()> success, Failure failure);
    static void deletePost(Number postId, std::function<void()> success, Failure failure);
    static void addPlayCount(Number postId, std::function<void()> success, Failure failure);
    // GET "/post/<id>/v2?token=<token>": the post and the viewer's membership status.
    static void queryPostDetail(Number postId, std::function<void(PostPtr, Number mStatus)> success,
                                Failure failure);
    static void setOrRemoveChoice(Number postId, bool isSet, std::function<void()> success,
                                  Failure failure);
    // The unlocked post as a new record.
    static void unlockPost(Number postId, std::function<void(PostPtr)> success, Failure failure);
    // The followed user's default channel.
    static void followUser(Number userId, std::function<void(ChannelPtr)> success, Failure failure);
    // The unfollowed user's default channel id.
    static void unfollowUser(Number userId, std::function<void(Number)> success, Failure failure);
};
