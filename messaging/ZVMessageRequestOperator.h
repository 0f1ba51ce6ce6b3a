#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messaging/ZVMessageRequestParams.h"
#include "net/ZVRequestExecutor.h"

class ZVEventCountInfoModel;
class ZVEventLikeTopModel;
class ZVMessageModel;
class ZVPublishedEventListModel;
class ZVReplyListModel;
class ZVSystemNotifyModel;
class ZVTicketModel;

// The messaging part of the API: one POST per operation through the request
// pattern, callbacks on the main queue. Operations without a parameter object
// read the signed-in user's uid and token when they run. Either callback may
// be empty. A success reply whose "data" has not the shape read fails with
// "数据解析失败", code -1.
class ZVMessageRequestOperator {
  public:
    using Failure = ZVFailure;
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;

    // "/message": the server's message id and conversation id.
    static void sendMessage(const SendMessageRequestParams& params,
                            std::function<void(Text msgId, Number conversationId)> success,
                            Failure failure);
    // "/helloTicketActivity": the reply's "data" as it is.
    static void sendTicket(const SendTicketRequestParams& params,
                           std::function<void(std::shared_ptr<const nlohmann::json>)> success,
                           Failure failure);
    // "/helloTicketActivity/rob": the grabbed ticket.
    static void getTicket(const GetTicketRequestParams& params,
                          std::function<void(std::shared_ptr<ZVTicketModel>)> success,
                          Failure failure);
    // "/helloTicket/unusedTickets": the tickets not yet spent.
    static void queryTicketForUid(const QueryTicketRequestParams& params,
                                  std::function<void(List<ZVTicketModel>)> success,
                                  Failure failure);
    // "/event/<id>/replys": a page of the replies to one of the user's events
    // (signed for the signed-in user; no "context" on the first page).
    static void getReplyByEventId(Number eventId, ZVParamValue size, Text context,
                                  std::function<void(std::shared_ptr<ZVReplyListModel>)> success,
                                  Failure failure);
    // "/event/publishedPicEvents": a page of another user's published events
    // (signed for the signed-in user, then "uid" set to the given user).
    static void getPublishEventListByUid(
        Number uid, ZVParamValue size, Text context,
        std::function<void(std::shared_ptr<ZVPublishedEventListModel>)> success, Failure failure);
    // "/event/<id>/someCounts", sent with no parameters.
    static void getEventCountInfoByEventId(
        Number eventId, std::function<void(std::shared_ptr<ZVEventCountInfoModel>)> success,
        Failure failure);
    // "/event/<id>/addWatchedCount".
    static void increaseWatchedCountWithEventId(Number eventId, std::function<void()> success,
                                                Failure failure);
    // "/eventLike".
    static void likeEvent(Number eventId, long long count, std::function<void()> success,
                          Failure failure);
    // "/recommendCall/list": recommended calls as serialised messages.
    static void queryRandomRecommendCall(const QueryRandomRecommendCallParams& params,
                                         std::function<void(List<ZVMessageModel>)> success,
                                         Failure failure);
    // "/notify/list": data."notifys".
    static void querySystemNotify(const QuerySystemNotifyParams& params,
                                  std::function<void(List<ZVSystemNotifyModel>)> success,
                                  Failure failure);
    // "/eventLike/topTwenty"; a missing argument fails, unsent, on the main
    // queue with "参数不能为空(-1)", code -1.
    static void queryEventLikeTopForUid(Number uid, Number eventId, Text token,
                                        std::function<void(List<ZVEventLikeTopModel>)> success,
                                        Failure failure);
    // "/event/listByPage4Client": data."messages" and data."hasMore" (YES when
    // missing).
    static void queryHistroyEvent(const QueryHistroyEventParams& params,
                                  std::function<void(List<ZVMessageModel>, bool hasMore)> success,
                                  Failure failure);
};
