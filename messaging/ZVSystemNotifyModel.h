#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

class ZVUserInfoSimpleModel;

// One system notification of the bell list. The sender is the user who
// caused it; a sender without user id (or with 0) is the system itself.
//
// type: 1, 10, 11 the post relatedId in the channel extRelatedId; 3 a new
// follower; 5 the channel relatedId at its comment board; 6, 7 the reward
// relatedId; 8, 9 the user relatedId; others point at nothing.
// resourceType: 0 shows extContent, 2 a voice mark, 3 the video picture at
// resourceUrl, anything else the picture at resourceUrl.
class ZVSystemNotifyModel {
  public:
    // An empty notification with an empty sender record.
    ZVSystemNotifyModel();

    std::shared_ptr<ZVUserInfoSimpleModel> userInfoSimple;
    std::optional<std::string> content;
    std::optional<long long> type;
    std::optional<long long> relatedId;
    std::optional<long long> resourceType;
    std::optional<std::string> resourceUrl;
    std::optional<long long> timestamp;  // ms since 1970
    std::optional<long long> extRelatedId;
    std::optional<std::string> extContent;

    // The notification keys of the same names; the sender from "fromUid",
    // "fromNickName", "fromAvatarUrl", "fromVip" and "mStatus".
    static std::shared_ptr<ZVSystemNotifyModel> initWithDictionary(
        const nlohmann::json& dictionary);
};
