/*
 * Builds the signed parameter dictionaries for the messaging requests. Each constructor splits its
 * arguments into required and optional entries and passes them to buildSigned. buildSigned fills a
 * fresh dictionary, adds the common keys and the signature through ZVParamHelp, and installs the
 * dictionary with setDic only when every required value is present. The constructors differ only
 * in their keys and, for the recommend-call parameters, the version passed.
 */
#include "messaging/ZVMessageRequestParams.h"

#include "messaging/ZVMessage.h"
#include "net/ZVParamHelp.h"

namespace {

// A text that the emptiness test calls empty counts as not given.
ZVParamValue unlessEmpty(const std::optional<std::string>& text) {
    // For example, content "" and content nullopt both become a null value and are left out; "hi"
    // is sent.
    if (!text || text->empty()) return {};
    return *text;
}

}  // namespace

void ZVMessageRequestParams::buildSigned(Entries required, Entries optional,
                                         const std::string& version) {
    auto dic = std::make_shared<ZVParams>();
    for (const auto& [key, value] : required) {
        // The first null required value abandons the dictionary before setDic, so getParams has
        // nothing, and entries copied so far are discarded.
        if (value.isNull()) return;
        (*dic)[key] = value;
    }
    // Null optional values are skipped, so their keys are absent rather than sent as null.
    for (const auto& [key, value] : optional)
        if (!value.isNull()) (*dic)[key] = value;
    // Common keys and signature are added after every entry, so the signature covers the full set
    // built here.
    ZVParamHelp::addCommonParamsAndSign(*dic, version);
    setDic(std::move(dic));
}

SendMessageRequestParams::SendMessageRequestParams(const std::shared_ptr<ZVMessage>& message,
                                                   ZVParamValue uid, ZVParamValue token) {
    // Without a message, no dictionary is built, even when uid and token are given.
    if (!message) return;
    // Only uid and token are required; every message field is optional, so an empty message still
    // produces a valid signed request.
    buildSigned({{"uid", uid}, {"token", token}},
                {{"toUid", message->toUid},
                 {"ticketId", message->relatiedId},
                 {"content", unlessEmpty(message->content)},
                 {"oneTimeToken", unlessEmpty(message->token)},
                 {"resourceType", message->resourceType},
                 {"resourceUrl", message->resourceUrl},
                 {"resourceDuration", message->resourceDuration}});
}

SendTicketRequestParams::SendTicketRequestParams(ZVParamValue type, ZVParamValue count,
                                                 ZVParamValue uid, ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}, {"type", type}, {"count", count}}, {});
}

GetTicketRequestParams::GetTicketRequestParams(ZVParamValue uid, ZVParamValue activityId,
                                               ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}, {"activityId", activityId}}, {});
}

QueryTicketRequestParams::QueryTicketRequestParams(ZVParamValue myUid, ZVParamValue forUid,
                                                   ZVParamValue token) {
    // The key is sent exactly as spelled.
    buildSigned({{"uid", myUid}, {"token", token}, {"reveiverUid", forUid}}, {});
}

GetReplyListRequestParams::GetReplyListRequestParams(ZVParamValue uid, ZVParamValue size,
                                                     ZVParamValue context, ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}, {"size", size}}, {{"context", context}});
}

IncreaseWatchedCountRequestParams::IncreaseWatchedCountRequestParams(ZVParamValue uid,
                                                                     ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}}, {});
}

QueryConversationExtInfoParams::QueryConversationExtInfoParams(ZVParamValue myUid,
                                                               ZVParamValue forUid,
                                                               ZVParamValue token) {
    buildSigned({{"uid", myUid}, {"token", token}, {"otherUid", forUid}}, {});
}

LikeEventParams::LikeEventParams(ZVParamValue uid, ZVParamValue eventId, long long count,
                                 ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}, {"eventId", eventId}}, {{"count", count}});
}

QueryRandomRecommendCallParams::QueryRandomRecommendCallParams(ZVParamValue uid, long long count,
                                                               ZVParamValue token) {
    // The only parameter set built with a version other than the default "1.0".
    buildSigned({{"uid", uid}, {"token", token}}, {{"count", count}}, "2.0");
}

QuerySystemNotifyParams::QuerySystemNotifyParams(ZVParamValue uid, ZVParamValue token) {
    buildSigned({{"uid", uid}, {"token", token}}, {});
}

QueryHistroyEventParams::QueryHistroyEventParams(ZVParamValue uid, ZVParamValue token,
                                                 ZVParamValue minEventId) {
    // Leaving minEventId null omits it, which is how the first page is requested.
    buildSigned({{"uid", uid}, {"token", token}}, {{"minEventId", minEventId}});
}
