#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

// A hello ticket ("聊天券") pays for one message to a user who does not
// follow the sender.
struct ZVTicketFields {
    std::optional<long long> ticketId;    // sent as "ticketId" with the message it pays for
    std::optional<long long> activityId;  // the hand-out it was grabbed from
    std::optional<long long> ownerUid;
    std::optional<long long> senderUid;  // who handed it out
    std::optional<long long> status;
    std::optional<long long> createTime;
    std::optional<long long> expireTime;  // only compared between tickets
};

// The ticket as the server sends it; each key fills the field of its name.
class ZVTicketModel : public ZVTicketFields {
  public:
    static std::shared_ptr<ZVTicketModel> initWithDictionary(const nlohmann::json& dictionary);
};

// The ticket as the client keeps it. Two tickets are the same ticket only
// when they are the same object.
class ZVTicket : public ZVTicketFields {
  public:
    static std::shared_ptr<ZVTicket> initWithModel(const ZVTicketModel& model);
};
