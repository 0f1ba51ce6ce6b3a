/*
 * Turns each messaging operation into a POST description plus a reply mapping, and hands both to
 * ZVRequestExecutor::send together with the caller's callbacks. post() builds every description.
 * Operations that take no parameter object set buildParameters instead, so the signed-in user's
 * uid and token are read only when the builder runs. Each mapping receives the reply's "data" and
 * returns either typed values or a local error. listReply treats null as an empty list and any
 * other non-array as a shape failure. pageReply tells a null page (code -2) apart from a
 * non-object one (code -1).
 */
#include "messaging/ZVMessageRequestOperator.h"

#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "feed/ZVReplyModel.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "messaging/ZVTicket.h"
#include "net/ZVJsonMapper.h"
#include "net/ZVParamHelp.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/Value.h"

using json = nlohmann::json;
using Number = ZVMessageRequestOperator::Number;
using Text = ZVMessageRequestOperator::Text;
template <class T>
using List = ZVMessageRequestOperator::List<T>;

namespace {

// The shared local error text for a "data" whose JSON kind is not the one the mapping reads.
constexpr const char* kShapeFailure = "数据解析失败";

// Parameters may be nullptr here when buildParameters fills them in later, as in the event
// operations below.
ZVRequestDescription post(std::string path, ZVParamsPtr parameters, bool accountCheck) {
    ZVRequestDescription d(ZVHttpMethod::POST, std::move(path), std::move(parameters));
    d.accountCheck = accountCheck;
    return d;
}

// "/event/<id><tail>", the id escaped for the path.
std::string eventPath(Number eventId, const char* tail) {
    // For example, eventId 42 and tail "/replys" give "/event/42/replys"; escaping keeps the id
    // inside a single path segment.
    return "/event/" + ZVUrlComponent(ZVParamValue(eventId)) + tail;
}

// Credentials are looked up on each call, so a builder sees whoever is signed in when it runs, not
// when the request was created.
AccountManager::Credentials signedInUser() {
    return AccountManager::sharedAccountManager().credentials();
}

// Parameters made on the background queue from the signed-in user.
ZVRequestDescription::ParameterBuilder fromSignedInUser(
    std::function<ZVParamsPtr(const AccountManager::Credentials&)> make) {
    // The builder itself never produces an Error. When uid or token is missing, the parameter
    // object has no dictionary, and the request goes out without parameters.
    return [make = std::move(make)]() -> std::variant<ZVParamsPtr, foundation::Error> {
        return make(signedInUser());
    };
}

// Only JSON null counts as none; false, 0, "" and empty containers are real values and go through
// the shape checks.
bool isNone(const json& value) {
    return value.is_null();
}

// One record per object element, in order; other elements yield none.
template <class T>
List<T> recordsOf(const json& array) {
    // Non-object elements are skipped silently, so [{…}, 5, {…}] yields two records, and positions
    // in the list need not match positions in the array.
    List<T> list;
    for (const json& element : array)
        if (element.is_object()) list.push_back(T::initWithDictionary(element));
    return list;
}

// A list reply: none or null is an empty list, an array its records.
template <class T>
ZVMapped<List<T>> listReply(const json& value) {
    // A null "data" is a successful empty page of results rather than an error.
    if (isNone(value)) return List<T>{};
    // For example, an object or a string where an array is expected fails with code -1.
    if (!value.is_array()) return ZVReplyEnvelope::localError(kShapeFailure);
    return recordsOf<T>(value);
}

// One record of an object "data", with the operation's two failure texts.
template <class T>
ZVMapped<std::shared_ptr<T>> pageReply(const json& data, const char* noMore,
                                       const char* unreadable) {
    // The code -2 for a null page lets callers tell "no more pages" apart from a reply with the
    // wrong shape (-1).
    if (isNone(data)) return ZVReplyEnvelope::localError(noMore, -2);
    if (!data.is_object()) return ZVReplyEnvelope::localError(unreadable, -1);
    return T::initWithDictionary(data);
}

}  // namespace

void ZVMessageRequestOperator::sendMessage(const SendMessageRequestParams& params,
                                           std::function<void(Text, Number)> success,
                                           Failure failure) {
    ZVReplyMapping<Text, Number> mapping = [](const json& data,
                                              const json&) -> ZVMapped<Text, Number> {
        // A null "data" is let through, so the success callback may receive empty ids; only a
        // non-null non-object fails.
        if (!isNone(data) && !data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        foundation::Value source(data);
        return {ZVJsonMapper::text(source["msgId"]),
                ZVJsonMapper::number(source["conversationId"])};
    };
    ZVRequestExecutor::send<Text, Number>(post("/message", params.getParams(), true), mapping,
                                          std::move(success), std::move(failure));
}

void ZVMessageRequestOperator::sendTicket(const SendTicketRequestParams& params,
                                          std::function<void(std::shared_ptr<const json>)> success,
                                          Failure failure) {
    // This mapping never fails: "data" is copied as is, null included, and callers inspect it
    // themselves.
    ZVReplyMapping<std::shared_ptr<const json>> mapping = [](const json& data, const json&) {
        return ZVMapped<std::shared_ptr<const json>>(std::make_shared<const json>(data));
    };
    ZVRequestExecutor::send<std::shared_ptr<const json>>(
        post("/helloTicketActivity", params.getParams(), true), mapping, std::move(success),
        std::move(failure));
}

void ZVMessageRequestOperator::getTicket(
    const GetTicketRequestParams& params,
    std::function<void(std::shared_ptr<ZVTicketModel>)> success, Failure failure) {
    ZVReplyMapping<std::shared_ptr<ZVTicketModel>> mapping =
        [](const json& data, const json&) -> ZVMapped<std::shared_ptr<ZVTicketModel>> {
        // A grab that brings no ticket is reported, not cached as an empty one.
        if (!data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        // Unlike the list operations, a null "data" is a failure here, not an empty result.
        return ZVTicketModel::initWithDictionary(data);
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVTicketModel>>(
        post("/helloTicketActivity/rob", params.getParams(), true), mapping, std::move(success),
        std::move(failure));
}

void ZVMessageRequestOperator::queryTicketForUid(const QueryTicketRequestParams& params,
                                                 std::function<void(List<ZVTicketModel>)> success,
                                                 Failure failure) {
    ZVReplyMapping<List<ZVTicketModel>> mapping = [](const json& data, const json&) {
        return listReply<ZVTicketModel>(data);
    };
    ZVRequestExecutor::send<List<ZVTicketModel>>(
        post("/helloTicket/unusedTickets", params.getParams(), true), mapping, std::move(success),
        std::move(failure));
}

void ZVMessageRequestOperator::getReplyByEventId(
    Number eventId, ZVParamValue size, Text context,
    std::function<void(std::shared_ptr<ZVReplyListModel>)> success, Failure failure) {
    // No parameters yet; buildParameters supplies them when the request runs, signed for the
    // current user.
    auto d = post(eventPath(eventId, "/replys"), nullptr, true);
    // context is optional and is left out on the first page. A null size, uid or token leaves the
    // parameter object with no dictionary.
    d.buildParameters = fromSignedInUser([size, context](const auto& me) {
        return GetReplyListRequestParams(me.uid, size, ZVParamValue(context), me.token).getParams();
    });
    ZVReplyMapping<std::shared_ptr<ZVReplyListModel>> mapping = [](const json& data, const json&) {
        return pageReply<ZVReplyListModel>(data, "获取回复列表，没有更多信息",
                                           "获取回复列表，解析数据失败");
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVReplyListModel>>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

void ZVMessageRequestOperator::getPublishEventListByUid(
    Number uid, ZVParamValue size, Text context,
    std::function<void(std::shared_ptr<ZVPublishedEventListModel>)> success, Failure failure) {
    auto d = post("/event/publishedPicEvents", nullptr, true);
    d.buildParameters = fromSignedInUser([uid, size, context](const auto& me) {
        // Signed as the signed-in user, then asking for the given user.
        auto params =
            GetReplyListRequestParams(me.uid, size, ZVParamValue(context), me.token).getParams();
        // params is null when a required entry was missing; nothing is overridden in that case.
        if (params) {
            // Without a uid, the signed-in user's "uid" is removed entirely rather than kept.
            if (uid)
                (*params)["uid"] = *uid;
            else
                params->erase("uid");
        }
        return params;
    });
    ZVReplyMapping<std::shared_ptr<ZVPublishedEventListModel>> mapping = [](const json& data,
                                                                            const json&) {
        return pageReply<ZVPublishedEventListModel>(data, "获取已发布事件列表，没有更多信息",
                                                    "获取已发布事件列表，解析数据失败");
    };
    ZVRequestExecutor::send<std::shared_ptr<ZVPublishedEventListModel>>(
        std::move(d), mapping, std::move(success), std::move(failure));
}

void ZVMessageRequestOperator::getEventCountInfoByEventId(
    Number eventId, std::function<void(std::shared_ptr<ZVEventCountInfoModel>)> success,
    Failure failure) {
    ZVReplyMapping<std::shared_ptr<ZVEventCountInfoModel>> mapping = [](const json& data,
                                                                        const json&) {
        // Reuses the reply-list failure texts; a null "data" still reports code -2.
        return pageReply<ZVEventCountInfoModel>(data, "获取回复列表，没有更多信息",
                                                "获取回复列表，解析数据失败");
    };
    // No parameters and no account check: the event id in the path is the only input.
    ZVRequestExecutor::send<std::shared_ptr<ZVEventCountInfoModel>>(
        post(eventPath(eventId, "/someCounts"), nullptr, false), mapping, std::move(success),
        std::move(failure));
}

void ZVMessageRequestOperator::increaseWatchedCountWithEventId(Number eventId,
                                                               std::function<void()> success,
                                                               Failure failure) {
    // Sent without the account check, yet still signed with the signed-in user's uid and token.
    auto d = post(eventPath(eventId, "/addWatchedCount"), nullptr, false);
    d.buildParameters = fromSignedInUser([](const auto& me) {
        return IncreaseWatchedCountRequestParams(me.uid, me.token).getParams();
    });
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}

void ZVMessageRequestOperator::likeEvent(Number eventId, long long count,
                                         std::function<void()> success, Failure failure) {
    auto d = post("/eventLike", nullptr, true);
    // eventId is captured here but is only read when the builder runs.
    d.buildParameters = fromSignedInUser([eventId, count](const auto& me) {
        return LikeEventParams(me.uid, eventId, count, me.token).getParams();
    });
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}

void ZVMessageRequestOperator::queryRandomRecommendCall(
    const QueryRandomRecommendCallParams& params, std::function<void(List<ZVMessageModel>)> success,
    Failure failure) {
    ZVReplyMapping<List<ZVMessageModel>> mapping = [](const json& data, const json&) {
        return listReply<ZVMessageModel>(data);
    };
    ZVRequestExecutor::send<List<ZVMessageModel>>(
        post("/recommendCall/list", params.getParams(), false), mapping, std::move(success),
        std::move(failure));
}

void ZVMessageRequestOperator::querySystemNotify(
    const QuerySystemNotifyParams& params, std::function<void(List<ZVSystemNotifyModel>)> success,
    Failure failure) {
    ZVReplyMapping<List<ZVSystemNotifyModel>> mapping =
        [](const json& data, const json&) -> ZVMapped<List<ZVSystemNotifyModel>> {
        // Null "data", or an object without "notifys", both give an empty list; a "notifys" that
        // is not an array fails.
        if (isNone(data)) return List<ZVSystemNotifyModel>{};
        if (!data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        auto notifys = data.find("notifys");
        return listReply<ZVSystemNotifyModel>(notifys == data.end() ? json() : *notifys);
    };
    ZVRequestExecutor::send<List<ZVSystemNotifyModel>>(
        post("/notify/list", params.getParams(), false), mapping, std::move(success),
        std::move(failure));
}

void ZVMessageRequestOperator::queryEventLikeTopForUid(
    Number uid, Number eventId, Text token, std::function<void(List<ZVEventLikeTopModel>)> success,
    Failure failure) {
    auto d = post("/eventLike/topTwenty", nullptr, false);
    // An Error returned from the builder makes the executor report failure without sending the
    // request; all three values must be present.
    d.buildParameters = [uid, eventId, token]() -> std::variant<ZVParamsPtr, foundation::Error> {
        if (!uid || !eventId || !token) return ZVReplyEnvelope::localError("参数不能为空(-1)");
        return ZVParamHelp::getParamForRequiredVariableDict(
            {{"uid", *uid}, {"eventId", *eventId}, {"token", *token}}, {}, true);
    };
    ZVReplyMapping<List<ZVEventLikeTopModel>> mapping = [](const json& data, const json&) {
        return listReply<ZVEventLikeTopModel>(data);
    };
    ZVRequestExecutor::send<List<ZVEventLikeTopModel>>(std::move(d), mapping, std::move(success),
                                                       std::move(failure));
}

void ZVMessageRequestOperator::queryHistroyEvent(
    const QueryHistroyEventParams& params, std::function<void(List<ZVMessageModel>, bool)> success,
    Failure failure) {
    ZVReplyMapping<List<ZVMessageModel>, bool> mapping =
        [](const json& data, const json&) -> ZVMapped<List<ZVMessageModel>, bool> {
        // A null "data" means an empty page with hasMore true, so callers may keep asking for
        // more.
        if (isNone(data)) return {List<ZVMessageModel>{}, true};
        if (!data.is_object()) return ZVReplyEnvelope::localError(kShapeFailure);
        auto messages = data.find("messages");
        auto list = listReply<ZVMessageModel>(messages == data.end() ? json() : *messages);
        // A malformed "messages" fails the whole reply before "hasMore" is read.
        if (const auto* error = list.error()) return *error;
        foundation::Value hasMore = foundation::Value(data)["hasMore"];
        // hasMore is true when missing or null. For example, {"messages":[],"hasMore":false} gives
        // ([], false), while {"messages":[]} gives ([], true).
        const bool more = hasMore.isAbsent() || hasMore.isNull() || hasMore.boolValue();
        // The list is moved out of the mapped result instead of being copied.
        return {std::get<0>(std::move(*list.values())), more};
    };
    ZVRequestExecutor::send<List<ZVMessageModel>, bool>(
        post("/event/listByPage4Client", params.getParams(), true), mapping, std::move(success),
        std::move(failure));
}
