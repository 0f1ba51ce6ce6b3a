#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountModel.h"

class ZVPostModel;
class ZVUserInfoSimpleModel;

// Reward status 1 is open; every other value (or none) means ended.
inline constexpr long long kZVRewardStatusOpen = 1;

// One reward (contest). The publisher's fields stand at the top level of the
// reward object.
class ZVRewardModel {
  public:
    ZVRewardModel();

    ZVNumberField rewardId;  // "id"
    std::shared_ptr<ZVUserInfoSimpleModel> userInfoSimple;
    ZVNumberField joinedCount;
    ZVTextField title;
    ZVTextField desc;     // "description"
    ZVNumberField money;  // whole yuan
    // "money" as the server gave it ("%@"), which the cards show: a prize of
    // 10.5 reads 10.5, not 10.
    ZVTextField moneyText;
    ZVNumberField status;
    ZVNumberField createTime;
    ZVNumberField endTime;  // milliseconds since 1970
    // The entrants as the server's user objects, unchanged.
    std::shared_ptr<const nlohmann::json> joinedUsers;

    bool isOpen() const { return status == kZVRewardStatusOpen; }

    static std::shared_ptr<ZVRewardModel> initWithDictionary(const nlohmann::json& dictionary);
};

// One page of rewards; elements of "list" that are not objects are skipped.
class ZVRewardListModel {
  public:
    std::vector<std::shared_ptr<ZVRewardModel>> rewards;
    ZVTextField context;
    bool hasMore = false;

    static std::shared_ptr<ZVRewardListModel> initWithDictionary(const nlohmann::json& dictionary);
};

// One page of a reward's entries (ordinary posts).
class ZVRewardPostModel {
  public:
    std::vector<std::shared_ptr<ZVPostModel>> posts;
    ZVTextField context;
    bool hasMore = false;

    static std::shared_ptr<ZVRewardPostModel> initWithDictionary(const nlohmann::json& dictionary);
};
