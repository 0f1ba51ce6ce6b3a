#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "net/ZVRequestParams.h"

class ZVMessage;

// The signed parameter sets of the messaging API. Each holds "uid",
// "token", its own entries and the common "clientType", "version", "apikey",
// "timestamp", signed last with "sig". A missing required argument leaves
// the object without a dictionary (the request then carries no parameters).
class ZVMessageRequestParams : public ZVRequestParams {
  protected:
    using Entries = std::initializer_list<Entry>;
    // Required entries (none may be null), then the optional ones that are
    // not null, then the common keys and the signature.
    void buildSigned(Entries required, Entries optional, const std::string& version = "1.0");
};

class SendMessageRequestParams : public ZVMessageRequestParams {
  public:
    // From the message, each when present: "toUid", "ticketId" (its related
    // id), "content" and "oneTimeToken" (its token; both also left out when
    // empty), "resourceType", "resourceUrl", "resourceDuration".
    SendMessageRequestParams(const std::shared_ptr<ZVMessage>& message, ZVParamValue uid,
                             ZVParamValue token);
};

class SendTicketRequestParams : public ZVMessageRequestParams {
  public:
    // "type": the kind of ticket; "count": how many.
    SendTicketRequestParams(ZVParamValue type, ZVParamValue count, ZVParamValue uid,
                            ZVParamValue token);
};

class GetTicketRequestParams : public ZVMessageRequestParams {
  public:
    GetTicketRequestParams(ZVParamValue uid, ZVParamValue activityId, ZVParamValue token);
};

class QueryTicketRequestParams : public ZVMessageRequestParams {
  public:
    // "uid" is the signed-in user; "reveiverUid" the user the tickets are for.
    QueryTicketRequestParams(ZVParamValue myUid, ZVParamValue forUid, ZVParamValue token);
};

class GetReplyListRequestParams : public ZVMessageRequestParams {
  public:
    // "context" only when given.
    GetReplyListRequestParams(ZVParamValue uid, ZVParamValue size, ZVParamValue context,
                              ZVParamValue token);
};

class IncreaseWatchedCountRequestParams : public ZVMessageRequestParams {
  public:
    IncreaseWatchedCountRequestParams(ZVParamValue uid, ZVParamValue token);
};

class QueryConversationExtInfoParams : public ZVMessageRequestParams {
  public:
    // "otherUid" ← forUid.
    QueryConversationExtInfoParams(ZVParamValue myUid, ZVParamValue forUid, ZVParamValue token);
};

class LikeEventParams : public ZVMessageRequestParams {
  public:
    LikeEventParams(ZVParamValue uid, ZVParamValue eventId, long long count, ZVParamValue token);
};

class QueryRandomRecommendCallParams : public ZVMessageRequestParams {
  public:
    // Version "2.0".
    QueryRandomRecommendCallParams(ZVParamValue uid, long long count, ZVParamValue token);
};

class QuerySystemNotifyParams : public ZVMessageRequestParams {
  public:
    QuerySystemNotifyParams(ZVParamValue uid, ZVParamValue token);
};

class QueryHistroyEventParams : public ZVMessageRequestParams {
  public:
    // "minEventId" only when given: the last event the caller holds.
    QueryHistroyEventParams(ZVParamValue uid, ZVParamValue token, ZVParamValue minEventId);
};
