/*
 * Implements the post and channel requests: each static method builds a ZVRequestDescription
 * (method, path, account-check flag), attaches a deferred parameter builder and, when the reply
 * carries data, a mapping from the reply's "data" JSON to records, then hands them all to
 * ZVRequestExecutor::send. Parameter builders run later than the call, so they check the needed
 * values first and return a local error in place of parameters, and nothing is sent. Signed
 * builders add uid and token, and plain forms drop absent values. Mappings read through helpers
 * that tolerate missing keys and wrong types, and fail only on the shape each reply needs.
 */
#include "feed/ZVPostChannelRequestOperator.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostModel.h"
#include "messaging/ZVRecordMapping.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/Value.h"

using json = nlohmann::json;
using Op = ZVPostChannelRequestOperator;
using Number = Op::Number;
using Text = Op::Text;
using PostPtr = Op::PostPtr;
using ChannelPtr = Op::ChannelPtr;
using CommentPtr = Op::CommentPtr;

namespace {

// Default failure text for a missing needed value; followUser and unfollowUser pass kFollowMissing
// instead, and the two reply-shape failures use kShapeFailure.
const std::string kMissing = "参数不能为空(-1)";
constexpr const char* kFollowMissing = "参数错误";
constexpr const char* kShapeFailure = "数据解析失败";

// Reads the credentials anew on every call, so each builder or path that calls it gets the account
// as it is at that moment, not as it was when the operator method was entered.
AccountManager::Credentials me() {
    return AccountManager::sharedAccountManager().credentials();
}

// Escapes the id for use as a path or query component. A null id still yields some text here, but
// every caller also lists that id as needed, so the builder fails before the path is used.
std::string idText(Number id) {
    return ZVUrlComponent(ZVParamValue(id));
}

// The account-check flag is chosen per request: true for publishing, the channel list, comments,
// deleting a post and following; false for paging, liking, play counts, detail, the featured mark
// and unlocking.
ZVRequestDescription request(ZVHttpMethod method, std::string path, bool accountCheck) {
    ZVRequestDescription d(method, std::move(path));
    d.accountCheck = accountCheck;
    return d;
}

// Signed parameters for the signer, or the signed-in user when none is named:
// the needed values must be present (else the missing text), then uid and
// token join the operation's own keys.
ZVRequestDescription::ParameterBuilder signedAs(std::optional<Op::Signer> signer,
                                                std::vector<ZVParamValue> needs,
                                                std::function<ZVParams()> keys,
                                                std::string missing = kMissing) {
    // Everything is captured by value, because the builder runs after the operator method has
    // returned.
    return [signer = std::move(signer), needs = std::move(needs), keys = std::move(keys),
            missing = std::move(missing)]() -> std::variant<ZVParamsPtr, foundation::Error> {
        // Checks happen before any credentials are read, so a missing value fails with the given
        // text whoever is signed in.
        for (const ZVParamValue& value : needs)
            if (value.isNull()) return ZVReplyEnvelope::localError(missing);
        // With a signer named, as publishPost and postLike do, the request goes out as that user
        // even if the account has changed since the call; otherwise the account at build time
        // signs.
        const auto user = signer ? *signer : me();
        // uid and token are written after the operation's keys, so they overwrite any same-named
        // key those keys hold.
        ZVParams required = keys();
        required["uid"] = ZVParamValue(user.uid);
        required["token"] = ZVParamValue(user.token);
        // signedParameters returns a builder of its own; it is invoked at once so this builder
        // yields its result directly.
        return ZVRequestDescription::signedParameters(std::move(required), missing)();
    };
}

// Same as signedAs with no signer, so the signed-in user at build time signs the request.
ZVRequestDescription::ParameterBuilder signedForMe(std::vector<ZVParamValue> needs,
                                                   std::function<ZVParams()> keys,
                                                   std::string missing = kMissing) {
    return signedAs(std::nullopt, std::move(needs), std::move(keys), std::move(missing));
}

// A plain form of exactly the present keys, after the needed values.
ZVRequestDescription::ParameterBuilder plainForm(std::vector<ZVParamValue> needs,
                                                 std::function<ZVParams()> keys) {
    // Unlike signedAs, this adds no uid or token; callers that need a uid put one in the keys
    // themselves.
    return [needs = std::move(needs),
            keys = std::move(keys)]() -> std::variant<ZVParamsPtr, foundation::Error> {
        for (const ZVParamValue& value : needs)
            if (value.isNull()) return ZVReplyEnvelope::localError(kMissing);
        // Without keys the builder succeeds with a null parameter pointer, which needsOnly relies
        // on for GET requests whose values already sit in the path.
        if (!keys) return ZVParamsPtr();
        auto params = std::make_shared<ZVParams>();
        // Absent values are left out rather than sent empty. For example, queryServerPostListV2
        // with no currentPostId sends channelId, uid, mode and size, with no postId key.
        for (auto& [key, value] : keys())
            if (!value.isNull()) params->emplace(key, value);
        return params;
    };
}

// Only the checks, for requests that carry no parameters.
ZVRequestDescription::ParameterBuilder needsOnly(std::vector<ZVParamValue> needs) {
    return plainForm(std::move(needs), nullptr);
}

template <class T>
std::vector<std::shared_ptr<T>> recordsOf(const json& array) {
    std::vector<std::shared_ptr<T>> list;
    // Anything other than an array yields an empty list instead of a failure.
    if (!array.is_array()) return list;
    // Non-object elements are skipped, so [{...}, 3, null] gives one record.
    for (const json& element : array)
        if (element.is_object()) list.push_back(T::initWithDictionary(element));
    return list;
}

const json& member(const json& object, const char* key) {
    // Static so the returned reference stays valid after the call; a missing key and a non-object
    // parent both read as this null value.
    static const json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

bool flagOf(const json& object, const char* key) {
    // Stays false when the key is missing or readFlag does not set it, so an absent flag reads as
    // false.
    bool flag = false;
    zvrecord::readFlag(object, key, flag);
    return flag;
}

void sendPlain(ZVRequestDescription d, std::function<void()> success, ZVFailure failure) {
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}

}  // namespace

void Op::publishPost(const PostPtr& post, const Signer& signer,
                     std::function<void(PostPtr)> success, Failure failure) {
    // The post is read right here on the caller's thread; only the null-or-not result travels into
    // the builder.
    auto d = request(ZVHttpMethod::POST, "/post", true);
    // The record is read here, on the caller's thread, where it lives; only
    // the check and the signing run on the background queue.
    std::optional<ZVParams> keys;
    // With no post, channel or type, keys stays empty and the builder fails with the missing text,
    // so nothing is sent.
    if (post && post->channelId && post->type) {
        keys = ZVParams{
            {"channelId", ZVParamValue(post->channelId)},
            {"type", ZVParamValue(post->type)},
            {"resourceUrl", post->resourceUrl.value_or("")},
            {"resourceDuration", post->resourceDuration.value_or(0)},
            {"resourceType", post->resourceType.value_or(0)},
            {"coverUrl", post->coverUrl.value_or("")},
            {"content", post->content.value_or("")},
            {"outsideLink", post->outsideLink.value_or("")},
            {"outsideLinkDesc", post->outsideLinkDesc.value_or("")},
            {"resourceInfo", post->getResourceInfo()},
            {"price", post->price.value_or(0)},
            {"photos", post->getPhotos()},
        };
        // The optional references are added only when present, so an ordinary post carries no
        // referenceCmtId, forwardSourceId or rewardId keys.
        if (post->respondCommentModel)
            (*keys)["referenceCmtId"] = ZVParamValue(post->respondCommentModel->commentId);
        if (post->forwardSourceModel)
            (*keys)["forwardSourceId"] = ZVParamValue(post->forwardSourceModel->postId);
        if (post->rewardId) (*keys)["rewardId"] = *post->rewardId;
    }
    d.buildParameters = [keys, signer]() -> std::variant<ZVParamsPtr, foundation::Error> {
        // The check must happen inside the builder so the failure is reported through the failure
        // callback like any other error.
        if (!keys) return ZVReplyEnvelope::localError(kMissing);
        // An empty needs list, because the presence checks were already made when the keys were
        // built.
        return signedAs(signer, {}, [keys] { return *keys; })();
    };
    // The mapping writes into the caller's own post record and returns that same pointer, so
    // success sees the record the caller already holds, with postId and indexIdInChannel set.
    ZVReplyMapping<PostPtr> mapping = [post](const json& data, const json&) -> ZVMapped<PostPtr> {
        const auto postId = zvrecord::numberOf(member(data, "postId"));
        const auto indexId = zvrecord::numberOf(member(data, "indexId"));
        // Both ids are required; a reply with only one of them fails and leaves the post
        // unchanged.
        if (!postId || !indexId) return ZVReplyEnvelope::localError("返回参数出错");
        post->postId = postId;
        post->indexIdInChannel = indexId;
        return post;
    };
    ZVRequestExecutor::send<PostPtr>(std::move(d), mapping, std::move(success), std::move(failure));
}

void Op::queryServerPostListV2(Number channelId, Number currentPostId, long long mode,
                               long long size, PostPage success, Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/post/listV2", false);
    // Only channelId is required; uid comes from the current account and is dropped when signed
    // out, since plainForm omits null values.
    d.buildParameters = plainForm({channelId}, [=] {
        return ZVParams{{"channelId", channelId},
                        {"uid", ZVParamValue(me().uid)},
                        {"postId", currentPostId},
                        {"mode", mode},
                        {"size", size}};
    });
    using Page = ZVMapped<ChannelPtr, std::vector<PostPtr>, bool, Number>;
    ZVReplyMapping<ChannelPtr, std::vector<PostPtr>, bool, Number> mapping =
        [](const json& data, const json&) -> Page {
        // A non-object data fails, but missing members do not: no channel gives a null channel, no
        // posts gives an empty list, and no mStatus gives an empty number.
        if (!data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        const json& channel = member(data, "channel");
        return Page(channel.is_object() ? ZVChannelModel::initWithDictionary(channel) : nullptr,
                    recordsOf<ZVPostModel>(member(data, "posts")),
                    flagOf(data, "isFollowChannelOwner"),
                    zvrecord::numberOf(member(data, "mStatus")));
    };
    ZVRequestExecutor::send<ChannelPtr, std::vector<PostPtr>, bool, Number>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

void Op::queryServerChannelList(std::function<void(std::vector<ChannelPtr>)> success,
                                Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/channel/list", true);
    d.buildParameters = signedForMe({}, [] { return ZVParams{}; });
    ZVReplyMapping<std::vector<ChannelPtr>> mapping =
        [](const json& data, const json&) -> ZVMapped<std::vector<ChannelPtr>> {
        // An empty array succeeds with an empty list; only a non-array fails.
        if (!data.is_array()) return ZVReplyEnvelope::localError(kShapeFailure);
        return recordsOf<ZVChannelModel>(data);
    };
    ZVRequestExecutor::send<std::vector<ChannelPtr>>(std::move(d), mapping, std::move(success),
                                                     std::move(failure));
}

void Op::publishComment(Text content, Number channelId, Number membershipStatus,
                        std::function<void(CommentPtr)> success, Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/channelComment", true);
    // Both content and channelId must be present before signing, so an empty optional content
    // never reaches the server.
    d.buildParameters = signedForMe({ZVParamValue(content), ZVParamValue(channelId)}, [=] {
        return ZVParams{{"channelId", channelId}, {"content", content}};
    });
    ZVReplyMapping<CommentPtr> mapping =
        [content, membershipStatus](const json& data, const json&) -> ZVMapped<CommentPtr> {
        const auto commentId = zvrecord::numberOf(member(data, "cmtId"));
        // member tolerates a non-object data, so the id lookup is safe before this shape check.
        if (!data.is_object() || !commentId) return ZVReplyEnvelope::localError("返回参数出错");
        auto comment = ZVChannelCommentModel::init();
        comment->commentId = commentId;
        comment->createTime = zvrecord::numberOf(member(data, "createTime"));
        comment->content = content;
        // Author fields are filled only when the account has profile info; otherwise they stay as
        // init left them, while membershipStatus is set either way, falling back to 0.
        if (auto my = AccountManager::sharedAccountManager().myInfo()) {
            comment->userInfoSimple->uid = my->uid;
            comment->userInfoSimple->avatarUrl = my->avatarUrl;
            comment->userInfoSimple->nickName = my->nickName;
            comment->userInfoSimple->isVip = my->isVip;
        }
        comment->userInfoSimple->membershipStatus = membershipStatus.value_or(0);
        return comment;
    };
    ZVRequestExecutor::send<CommentPtr>(std::move(d), mapping, std::move(success),
                                        std::move(failure));
}

void Op::deleteComment(Number commentId, Number channelId, std::function<void()> success,
                       Failure failure) {
    // The comment id goes in the path and channelId in the body; both are needed before the
    // request is signed.
    auto d = request(ZVHttpMethod::POST, "/channelComment/" + idText(commentId) + "/del", true);
    d.buildParameters = signedForMe({ZVParamValue(commentId), ZVParamValue(channelId)}, [=] {
        return ZVParams{{"channelId", channelId}};
    });
    sendPlain(std::move(d), std::move(success), std::move(failure));
}

void Op::queryCommentList(Number channelId, long long size, Text context,
                          std::function<void(std::vector<CommentPtr>, Text, bool)> success,
                          Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/channelComment/list", false);
    d.buildParameters = plainForm({channelId}, [=] {
        return ZVParams{{"uid", ZVParamValue(me().uid)},
                        {"channelId", channelId},
                        {"size", size},
                        {"context", context.value_or("")}};
    });
    using Page = ZVMapped<std::vector<CommentPtr>, Text, bool>;
    ZVReplyMapping<std::vector<CommentPtr>, Text, bool> mapping = [](const json& data,
                                                                     const json&) -> Page {
        if (!data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        // Stays empty when the reply has no readable context, which the caller receives as an
        // empty paging context.
        Text next;
        zvrecord::readText(data, "context", next);
        return Page(recordsOf<ZVChannelCommentModel>(member(data, "list")), next,
                    flagOf(data, "hasMore"));
    };
    ZVRequestExecutor::send<std::vector<CommentPtr>, Text, bool>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

void Op::queryUnreadCommentCount(Number channelId, std::function<void(long long)> success,
                                 Failure failure) {
    // The uid is read when the path is built, at call time, not later when the builder runs.
    auto d = request(
        ZVHttpMethod::GET,
        "/channel/" + idText(channelId) + "/unreadCommentCount?uid=" + idText(me().uid), false);
    // No parameters: the builder only checks that channelId is present, since the path already
    // carries everything.
    d.buildParameters = needsOnly({channelId});
    ZVReplyMapping<long long> mapping = [](const json& data, const json&) -> ZVMapped<long long> {
        // Only a number counts; a numeric text is a fault of the reply.
        auto count = zvrecord::numberOf(data);
        // Booleans are rejected even where numberOf would read them as a number.
        if (!count || data.is_boolean()) return ZVReplyEnvelope::localError("返回值错误");
        return *count;
    };
    ZVRequestExecutor::send<long long>(std::move(d), mapping, std::move(success),
                                       std::move(failure));
}

void Op::postLike(Number postId, long long count, const Signer& signer,
                  std::function<void()> success, Failure failure) {
    // Not account-checked, yet signed as the given signer, so a like queued earlier is credited to
    // the user who made it.
    auto d = request(ZVHttpMethod::POST, "/post/" + idText(postId) + "/like", false);
    d.buildParameters = signedAs(signer, {postId}, [=] {
        return ZVParams{{"postId", postId}, {"count", count}};
    });
    sendPlain(std::move(d), std::move(success), std::move(failure));
}

void Op::deletePost(Number postId, std::function<void()> success, Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/post/" + idText(postId) + "/delete", true);
    d.buildParameters = signedForMe({postId}, [=] { return ZVParams{{"postId", postId}}; });
    sendPlain(std::move(d), std::move(success), std::move(failure));
}

void Op::addPlayCount(Number postId, std::function<void()> success, Failure failure) {
    // Play counts are signed by the current user but not account-checked.
    auto d = request(ZVHttpMethod::POST, "/post/" + idText(postId) + "/addPlayedCount", false);
    d.buildParameters = signedForMe({postId}, [=] { return ZVParams{{"postId", postId}}; });
    sendPlain(std::move(d), std::move(success), std::move(failure));
}

void Op::queryPostDetail(Number postId, std::function<void(PostPtr, Number)> success,
                         Failure failure) {
    // The token travels in the query: escaped, so no token can change the path.
    auto d = request(
        ZVHttpMethod::GET,
        "/post/" + idText(postId) + "/v2?token=" + ZVUrlComponent(me().token.value_or("")), false);
    // Only the id check runs here; a missing token is sent as an empty query value.
    d.buildParameters = needsOnly({postId});
    using Detail = ZVMapped<PostPtr, Number>;
    ZVReplyMapping<PostPtr, Number> mapping = [](const json& data, const json&) -> Detail {
        // Only the post object is required; a missing mStatus gives an empty number rather than a
        // failure.
        const json& post = member(data, "post");
        if (!post.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        return Detail(ZVPostModel::initWithDictionary(post),
                      zvrecord::numberOf(member(data, "mStatus")));
    };
    ZVRequestExecutor::send<PostPtr, Number>(std::move(d), mapping, std::move(success),
                                             std::move(failure));
}

void Op::setOrRemoveChoice(Number postId, bool isSet, std::function<void()> success,
                           Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/post/" + idText(postId) + "/_setChoice", false);
    d.buildParameters = signedForMe({postId}, [=] {
        // The type text chooses the action: "1" sets the featured mark and "2" removes it.
        return ZVParams{{"postId", postId}, {"type", isSet ? "1" : "2"}};
    });
    sendPlain(std::move(d), std::move(success), std::move(failure));
}

void Op::unlockPost(Number postId, std::function<void(PostPtr)> success, Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/post/" + idText(postId) + "/_unlock", false);
    d.buildParameters = signedForMe({postId}, [=] { return ZVParams{{"postId", postId}}; });
    ZVReplyMapping<PostPtr> mapping = [](const json& data, const json&) -> ZVMapped<PostPtr> {
        if (!data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        // The whole data object is the post record, so the caller receives a new record instead of
        // an update to its own.
        return ZVPostModel::initWithDictionary(data);
    };
    ZVRequestExecutor::send<PostPtr>(std::move(d), mapping, std::move(success), std::move(failure));
}

void Op::followUser(Number userId, std::function<void(ChannelPtr)> success, Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/user/follow", true);
    d.buildParameters = signedForMe(
        {userId},
        [=] {
            return ZVParams{{"toUid", userId}};
        },
        kFollowMissing);
    ZVReplyMapping<ChannelPtr> mapping = [](const json& data, const json&) -> ZVMapped<ChannelPtr> {
        const json& channel = member(data, "defaultChannel");
        // The reply must carry the followed user's default channel as an object, or the request
        // fails.
        if (!channel.is_object()) return ZVReplyEnvelope::localError("返回值出错");
        return ZVChannelModel::initWithDictionary(channel);
    };
    ZVRequestExecutor::send<ChannelPtr>(std::move(d), mapping, std::move(success),
                                        std::move(failure));
}

void Op::unfollowUser(Number userId, std::function<void(Number)> success, Failure failure) {
    auto d = request(ZVHttpMethod::POST, "/user/unfollow", true);
    d.buildParameters = signedForMe(
        {userId},
        [=] {
            return ZVParams{{"toUid", userId}};
        },
        kFollowMissing);
    ZVReplyMapping<Number> mapping = [](const json& data, const json&) -> ZVMapped<Number> {
        // A missing key and an explicit null both fail, as does a data value that is not an
        // object.
        if (member(data, "defaultChannelId").is_null())
            return ZVReplyEnvelope::localError("返回值出错");
        return ZVJsonMapper::number(foundation::Value(data)["defaultChannelId"]);
    };
    ZVRequestExecutor::send<Number>(std::move(d), mapping, std::move(success), std::move(failure));
}
