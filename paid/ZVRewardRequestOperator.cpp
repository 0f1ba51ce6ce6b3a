/*
 * Builds the reward API requests and turns each reply's "data" into models before handing
 * everything to ZVRequestExecutor::send. The three reads share pageParameters; the list and posts
 * reads also share the page template, while the detail read maps its two nested objects itself.
 * Publish and vote go through signedPost, which gives the executor a builder made from the
 * required pairs and kMissingArgument. A null data becomes a local error with code -2, and data of
 * the wrong kind becomes one with code -1.
 */
#include "paid/ZVRewardRequestOperator.h"

#include <nlohmann/json.hpp>

#include "net/ZVReplyEnvelope.h"
#include "paid/ZVRewardModel.h"
#include "platform/foundation/Value.h"

namespace {

using json = nlohmann::json;

// Handed to signedParameters by signedPost, so publish and vote share the same missing-argument
// text.
constexpr const char* kMissingArgument = "参数不能为空(-1)";

// The three reads send only the page: "size", and "context" when it has text.
ZVParamsPtr pageParameters(long long size, const std::optional<std::string>& context) {
    // A fresh parameter object per call, so no two requests share one.
    auto params = std::make_shared<ZVParams>();
    (*params)["size"] = size;
    // An empty context counts as none: context "" sends only "size", which asks for the first
    // page.
    if (context && !context->empty()) (*params)["context"] = *context;
    return params;
}

// Null data gives the "no more" text with code -2, and any other non-object (an array, a number)
// gives the parse text with code -1. Only an object reaches T::initWithDictionary.
template <class T>
ZVMapped<std::shared_ptr<T>> page(const json& data, const char* noMoreText, const char* parseText) {
    if (data.is_null()) return ZVReplyEnvelope::localError(noMoreText, -2);
    if (!data.is_object()) return ZVReplyEnvelope::localError(parseText, -1);
    return T::initWithDictionary(data);
}

ZVRequestDescription signedPost(std::string path, ZVParams required) {
    ZVRequestDescription d(ZVHttpMethod::POST, std::move(path));
    d.buildParameters =
        ZVRequestDescription::signedParameters(std::move(required), kMissingArgument);
    d.transportEvent = false;
    return d;
}

}  // namespace

void ZVRewardRequestOperator::getRewardListByUid(
    ZVParamValue uid, long long size, std::optional<std::string> context,
    std::function<void(std::shared_ptr<ZVRewardListModel>)> success, ZVFailure failure) {
    // A null uid reads every reward. Otherwise the uid, passed through ZVUrlComponent, becomes the
    // middle path segment of that user's published rewards.
    const std::string path =
        uid.isNull() ? "/reward/list" : "/user/" + ZVUrlComponent(uid) + "/publishedRewards";
    // The second JSON argument is ignored by every mapping in this file; only "data" is read.
    ZVReplyMapping<std::shared_ptr<ZVRewardListModel>> mapping = [](const json& data, const json&) {
        return page<ZVRewardListModel>(data, "获取悬赏列表，没有更多信息",
                                       "获取悬赏列表，解析数据失败");
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVRewardListModel>>(
        ZVRequestDescription(ZVHttpMethod::POST, path, pageParameters(size, context)), mapping,
        std::move(success), std::move(failure));
}

void ZVRewardRequestOperator::getRewardPostsById(
    ZVParamValue rewardId, long long size, std::optional<std::string> context,
    std::function<void(std::shared_ptr<ZVRewardPostModel>)> success, ZVFailure failure) {
    ZVReplyMapping<std::shared_ptr<ZVRewardPostModel>> mapping = [](const json& data, const json&) {
        return page<ZVRewardPostModel>(data, "获取悬赏POST列表，没有更多信息",
                                       "获取悬赏POST列表，解析数据失败");
    };
    // Posts are read with POST, like the list, with the same two page parameters.
    ZVRequestExecutor::send<std::shared_ptr<ZVRewardPostModel>>(
        ZVRequestDescription(ZVHttpMethod::POST, "/reward/" + ZVUrlComponent(rewardId) + "/posts",
                             pageParameters(size, context)),
        mapping, std::move(success), std::move(failure));
}

void ZVRewardRequestOperator::getRewardDetailById(
    ZVParamValue rewardId, long long size, std::optional<std::string> context,
    std::function<void(std::shared_ptr<ZVRewardModel>, std::shared_ptr<ZVRewardPostModel>)> success,
    ZVFailure failure) {
    using Detail = ZVMapped<std::shared_ptr<ZVRewardModel>, std::shared_ptr<ZVRewardPostModel>>;
    // Null data gives code -2. Otherwise both "reward" and "postsNode" must be objects; either one
    // missing or of another kind gives code -1, and then neither model is built.
    ZVReplyMapping<std::shared_ptr<ZVRewardModel>, std::shared_ptr<ZVRewardPostModel>> mapping =
        [](const json& data, const json&) -> Detail {
        if (data.is_null()) return ZVReplyEnvelope::localError("获取悬赏详情，没有更多信息", -2);
        foundation::Value source(data);
        const auto reward = source["reward"];
        const auto posts = source["postsNode"];
        if (!reward.isObject() || !posts.isObject())
            return ZVReplyEnvelope::localError("获取悬赏详情，解析数据失败", -1);
        return Detail(ZVRewardModel::initWithDictionary(*reward.json()),
                      ZVRewardPostModel::initWithDictionary(*posts.json()));
    };
    // The detail is read with GET and still sends size and context, so the posts inside it are
    // paged like the posts read.
    ZVRequestExecutor::send<std::shared_ptr<ZVRewardModel>, std::shared_ptr<ZVRewardPostModel>>(
        ZVRequestDescription(ZVHttpMethod::GET, "/reward/" + ZVUrlComponent(rewardId),
                             pageParameters(size, context)),
        mapping, std::move(success), std::move(failure));
}

void ZVRewardRequestOperator::publishRewardByUid(ZVParamValue uid, ZVParamValue token,
                                                 ZVParamValue title, ZVParamValue description,
                                                 ZVParamValue money,
                                                 std::function<void(const json&)> success,
                                                 ZVFailure failure) {
    // Passes "data" through unmapped, so whatever kind the server sends, null included, reaches
    // success.
    ZVReplyMapping<json> mapping = [](const json& data, const json&) -> ZVMapped<json> {
        return data;
    };
    // deliver stays empty when success is empty, so send gets an empty callback instead of a
    // wrapper that would call an empty std::function.
    std::function<void(json)> deliver;
    if (success) deliver = [success](const json& data) { success(data); };
    ZVRequestExecutor::send<json>(signedPost("/reward", {{"uid", uid},
                                                         {"title", title},
                                                         {"description", description},
                                                         {"money", money},
                                                         {"token", token}}),
                                  mapping, std::move(deliver), std::move(failure));
}

void ZVRewardRequestOperator::voteRewardByUid(ZVParamValue uid, ZVParamValue token,
                                              ZVParamValue rewardId, ZVParamValue postId,
                                              std::function<void()> success, ZVFailure failure) {
    // rewardId goes both into the path and into the signed body; the overload without a mapping
    // gives success no data.
    ZVRequestExecutor::send(
        signedPost("/reward/" + ZVUrlComponent(rewardId) + "/vote",
                   {{"uid", uid}, {"rewardId", rewardId}, {"token", token}, {"postId", postId}}),
        std::move(success), std::move(failure));
}
