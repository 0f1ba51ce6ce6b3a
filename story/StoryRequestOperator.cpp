/*
 * Builds and sends the story and event requests. Most public methods make a ZVRequestDescription
 * from a method, a path, parameters and an account-check flag. They pass ZVRequestExecutor a
 * mapping that turns the reply's data member into typed results. Creation and modification copy
 * the parameters, add the story's JSON, and write the server's answer back into the same model
 * object. Whole-record fetches skip the executor's send: they build their own HttpClient on the
 * global queue and reuse only its reply and transport-error handling.
 */
#include "story/StoryRequestOperator.h"

#include <nlohmann/json.hpp>

#include "net/ZVDNSManager.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVReplyEnvelope.h"
#include "net/ZVRequestHooks.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"
#include "story/StoryCoverInfoServerModle.h"
#include "story/StoryListServerModle.h"
#include "story/StoryServerModel.h"

using json = nlohmann::json;
using Number = StoryRequestOperator::Number;
using Text = StoryRequestOperator::Text;

namespace {

constexpr double kDetailTimeout = 20;

ZVRequestDescription request(ZVHttpMethod method, std::string path, ZVParamsPtr parameters,
                             bool accountCheck) {
    ZVRequestDescription d(method, std::move(path), std::move(parameters));
    // accountCheck is true for event creation, reply, deletion, report and the blessing calls. It
    // is false for paging, the blessing list and story modification.
    d.accountCheck = accountCheck;
    return d;
}

// The parameter set with the story's JSON added outside the signature; only
// the JSON when the set has no values.
ZVParamsPtr withEventJson(const ZVParamsPtr& params, const std::shared_ptr<StoryServerModel>& m) {
    // The set is copied so the caller's shared parameter set is not changed. A null set starts
    // empty.
    auto copy = params ? std::make_shared<ZVParams>(*params) : std::make_shared<ZVParams>();
    // A null model adds nothing, so the copy is then just the given values.
    if (m) (*copy)["eventJson"] = m->description();
    return copy;
}

// A paging request's plain values: no token, no common keys, no signature.
ZVParamsPtr pageParameters(Number uid, long long size, const Text& context) {
    auto params = std::make_shared<ZVParams>();
    // uid is sent only when present, and context only when present and non-empty. size is always
    // sent, so a first page carries only size, plus uid for a user's list.
    if (uid) (*params)["uid"] = *uid;
    (*params)["size"] = size;
    if (context && !context->empty()) (*params)["context"] = *context;
    return params;
}

// A POST answered with the event id and the message id (account checked).
void sendForEventIds(std::string path, ZVParamsPtr params,
                     std::function<void(Number, Text)> success, ZVFailure failure) {
    // Reads eventId and msgId from the data member. The whole reply, the second argument, is
    // unused.
    ZVReplyMapping<Number, Text> mapping = [](const json& data,
                                              const json&) -> ZVMapped<Number, Text> {
        foundation::Value source(data);
        return {ZVJsonMapper::number(source["eventId"]), ZVJsonMapper::text(source["msgId"])};
    };
    ZVRequestExecutor::send<Number, Text>(
        request(ZVHttpMethod::POST, std::move(path), std::move(params), true), mapping,
        std::move(success), std::move(failure));
}

ZVMapped<std::shared_ptr<StoryListServerModle>> storyPage(const json& data, const char* noMore,
                                                          const char* unreadable) {
    // A null data member and a non-object one get distinct error codes, -2 and -1, so callers can
    // tell the two apart.
    if (data.is_null()) return ZVReplyEnvelope::localError(noMore, -2);
    if (!data.is_object()) return ZVReplyEnvelope::localError(unreadable, -1);
    return StoryListServerModle::initWithDictionary(data);
}

void sendModel(ZVRequestDescription d, std::shared_ptr<StoryServerModel> model,
               std::function<void(StoryServerModel&, const json& data)> apply,
               StoryRequestOperator::ModelSuccess success, ZVFailure failure) {
    ZVReplyMapping<std::shared_ptr<StoryServerModel>> mapping =
        [model, apply](const json& data,
                       const json&) -> ZVMapped<std::shared_ptr<StoryServerModel>> {
        // The caller's model is filled in place and that same pointer is returned, so success
        // receives the object that was passed in. With a null model, apply is skipped and success
        // receives null.
        if (model) apply(*model, data);
        return model;
    };
    ZVRequestExecutor::send<std::shared_ptr<StoryServerModel>>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

// The GET of a whole record from a URL made on the background queue.
void getModel(std::function<std::string()> url, StoryRequestOperator::ModelFactory make,
              std::function<void(std::shared_ptr<void>)> success, ZVFailure failure) {
    // The URL callback is also invoked inside this block, so building the URL happens off the
    // calling thread.
    foundation::DispatchQueue::global().async([url = std::move(url), make = std::move(make),
                                               success = std::move(success),
                                               failure = std::move(failure)] {
        // Both callbacks capture the client, which keeps it alive until one of them runs.
        auto client = std::make_shared<http::HttpClient>();
        client->setTimeout(kDetailTimeout);
        std::string deviceId = ZVRequestHooks::deviceId();
        // The deviceId header is sent only when the hook returns a non-empty value.
        if (!deviceId.empty()) client->setHeader("deviceId", deviceId);
        // A GET description with an empty path. It serves only to drive handleReply and
        // handleTransportError.
        const ZVRequestDescription description(ZVHttpMethod::GET, {});
        client->get(
            url(), {},
            [client, description, make, success, failure](const json& reply) {
                ZVRequestExecutor::handleReply(
                    description, true, reply,
                    [make, success](const json&, const json& whole, const ZVFailure&) {
                        // make receives the whole reply, not only its data member.
                        auto model = make(whole);
                        if (success) success(model);
                    },
                    failure);
            },
            [client, description, failure](const foundation::Error& error) {
                ZVRequestExecutor::handleTransportError(description, error, failure);
            });
    });
}

}  // namespace

void StoryRequestOperator::storyUpload(const StoryUploadRequestParams& params,
                                       std::shared_ptr<StoryServerModel> model,
                                       ModelSuccess success, Failure failure) {
    // The reply's eventId and msgId are written into the model as sid and messageId.
    auto d = request(ZVHttpMethod::POST, "/event", withEventJson(params.getParams(), model), true);
    sendModel(
        std::move(d), model,
        [](StoryServerModel& m, const json& data) {
            foundation::Value source(data);
            m.sid = ZVJsonMapper::number(source["eventId"]);
            m.messageId = ZVJsonMapper::text(source["msgId"]);
        },
        std::move(success), std::move(failure));
}

void StoryRequestOperator::resourceEventUpload(const ResourceEventUploadRequestParams& params,
                                               std::function<void(Number, Text)> success,
                                               Failure failure) {
    sendForEventIds("/event", params.getParams(), std::move(success), std::move(failure));
}

void StoryRequestOperator::storyModify(const StoryModifyRequestParams& params,
                                       std::shared_ptr<StoryServerModel> model,
                                       ModelSuccess success, Failure failure) {
    // Sent as a PUT without the account check. The data member itself is read as a number and
    // stored as lastUpdateTime.
    auto d = request(ZVHttpMethod::PUT, "/story", withEventJson(params.getParams(), model), false);
    sendModel(
        std::move(d), model,
        [](StoryServerModel& m, const json& data) {
            m.lastUpdateTime = ZVJsonMapper::number(foundation::Value(data));
        },
        std::move(success), std::move(failure));
}

void StoryRequestOperator::storyReport(const StoryReportRequestParams& params,
                                       std::function<void()> success, Failure failure) {
    ZVRequestExecutor::send(request(ZVHttpMethod::POST, "/story/report", params.getParams(), true),
                            std::move(success), std::move(failure));
}

void StoryRequestOperator::getStoryDetail(Number storyId, ModelSuccess success, Failure failure) {
    // The id as an unsigned decimal, as the server reads it.
    const std::string path =
        "/story/" + std::to_string(static_cast<unsigned long long>(storyId.value_or(0)));
    getModel(
        [path] {
            // The absolute URL is resolved on the background queue, at the moment the request is
            // made.
            return ZVDNSManager::sharedInstance().queryAbsoluteUrlForHost(
                ZVServerSettings::apiHost(), path);
        },
        [](const json& reply) -> std::shared_ptr<void> {
            // Parsed from the whole reply; the success wrapper below casts it back to
            // StoryServerModel.
            return StoryServerModel::initWithDictionary(reply);
        },
        [success](std::shared_ptr<void> model) {
            if (success) success(std::static_pointer_cast<StoryServerModel>(model));
        },
        std::move(failure));
}

void StoryRequestOperator::getModelFromUrl(const std::string& url, ModelFactory make,
                                           std::function<void(std::shared_ptr<void>)> success,
                                           Failure failure) {
    // A fixed URL is wrapped as a callback so it follows the same path as getStoryDetail.
    getModel([url] { return url; }, std::move(make), std::move(success), std::move(failure));
}

void StoryRequestOperator::getStoryListByUid(Number uid, long long size, Text context,
                                             ListSuccess success, Failure failure) {
    ZVReplyMapping<std::shared_ptr<StoryListServerModle>> mapping = [](const json& data,
                                                                       const json&) {
        return storyPage(data, "获取用户Zor列表，没有更多信息", "获取用户Zor列表，解析数据失败");
    };
    // Both paging requests map their reply through storyPage and do not check the account.
    ZVRequestExecutor::send<std::shared_ptr<StoryListServerModle>>(
        request(ZVHttpMethod::POST, "/story/publishedStoriesV2", pageParameters(uid, size, context),
                false),
        mapping, std::move(success), std::move(failure));
}

void StoryRequestOperator::getRecommendStoryList(long long size, Text context, ListSuccess success,
                                                 Failure failure) {
    ZVReplyMapping<std::shared_ptr<StoryListServerModle>> mapping = [](const json& data,
                                                                       const json&) {
        return storyPage(data, "获取推荐Zor列表，没有更多信息", "获取推荐Zor列表，解析数据失败");
    };
    ZVRequestExecutor::send<std::shared_ptr<StoryListServerModle>>(
        request(ZVHttpMethod::POST, "/story/recommendStoriesV2",
                pageParameters(std::nullopt, size, context), false),
        mapping, std::move(success), std::move(failure));
}

void StoryRequestOperator::eventReply(const EventReplyRequestParams& params,
                                      std::function<void(Number, Text)> success, Failure failure) {
    sendForEventIds("/event/reply", params.getParams(), std::move(success), std::move(failure));
}

// The first argument is unused; the id travels inside params.
void StoryRequestOperator::eventDelete(Number, const EventDeleteRequestParams& params,
                                       std::function<void()> success, Failure failure) {
    ZVRequestExecutor::send(request(ZVHttpMethod::POST, "/event/delete", params.getParams(), true),
                            std::move(success), std::move(failure));
}

void StoryRequestOperator::publishEvent4Blessing(const Event4BlessingRequestParams& params,
                                                 std::function<void(Number)> success,
                                                 Failure failure) {
    ZVReplyMapping<Number> mapping = [](const json& data, const json&) -> ZVMapped<Number> {
        return ZVJsonMapper::number(foundation::Value(data)["eventId"]);
    };
    ZVRequestExecutor::send<Number>(
        request(ZVHttpMethod::POST, "/event/publishEvent4Blessing", params.getParams(), true),
        mapping, std::move(success), std::move(failure));
}

void StoryRequestOperator::setPropertyForEvent4Blessing(
    const SetPropertyForEvent4BlessingRequestParams& params, Number eventId,
    std::function<void()> success, Failure failure) {
    // A missing event id fails before any request is built.
    if (!eventId) {
        // Reported on the main queue like every other outcome.
        if (failure)
            foundation::DispatchQueue::main().async(
                [failure] { failure(ZVReplyEnvelope::localError("参数不能为空")); });
        return;
    }
    ZVRequestExecutor::send(
        request(ZVHttpMethod::POST, "/event/" + std::to_string(*eventId) + "/setProperty4Blessing",
                params.getParams(), true),
        std::move(success), std::move(failure));
}

void StoryRequestOperator::getPublishedBlessingsListForUid(
    Number uid, long long size, Text context,
    std::function<void(std::vector<std::shared_ptr<StoryCoverInfoServerModle>>, Text, bool)>
        success,
    Failure failure) {
    using Covers = std::vector<std::shared_ptr<StoryCoverInfoServerModle>>;
    ZVReplyMapping<Covers, Text, bool> mapping = [](const json& data,
                                                    const json&) -> ZVMapped<Covers, Text, bool> {
        // Null data gives code -2. A page whose events member is not an array gives localError's
        // default code.
        if (data.is_null()) return ZVReplyEnvelope::localError("获取推荐Zor列表，没有更多信息", -2);
        foundation::Value page(data);
        foundation::Value events = page["events"];
        if (!events.isArray()) return ZVReplyEnvelope::localError("获取推荐Zor列表，解析数据失败");
        Covers covers;
        for (const auto& event : events.elements())
            covers.push_back(StoryCoverInfoServerModle::initWithDictionary(*event.json()));
        // Here the next page's context is read from the content member.
        return {std::move(covers), ZVJsonMapper::text(page["content"]),
                page["hasMore"].boolValue()};
    };
    ZVRequestExecutor::send<Covers, Text, bool>(
        request(ZVHttpMethod::POST, "/event/publishedBlessings", pageParameters(uid, size, context),
                false),
        mapping, std::move(success), std::move(failure));
}
