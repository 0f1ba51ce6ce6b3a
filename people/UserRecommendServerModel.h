#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <vector>

#include "account/AccountModel.h"

class ZVUserInfoSimpleModel;

// One user of a people list.
class UserRecommendServerModel {
  public:
    std::shared_ptr<ZVUserInfoSimpleModel> userInfoSimple;  // from the same object
    ZVNumberField sex;                                      // 1 male, 0 female, else undisclosed
    ZVTextField sign;
    ZVTextField province;
    ZVTextField city;
    ZVNumberField relationship;               // 0 not following, 1 and 2 following
    ZVNumberField authenticationAuditStatus;  // 2 passed
    ZVNumberField dNo;
    ZVNumberField followersCount;
    ZVNumberField postsCount;
    ZVNumberField likedCount;

    static std::shared_ptr<UserRecommendServerModel> initWithDictionary(
        const nlohmann::json& dictionary);
};

// One page of users.
class UserRecommendListServerModel {
  public:
    std::shared_ptr<const nlohmann::json> tempArray;  // "users" as received
    ZVTextField context;                              // cursor for the next page
    bool hasMore = false;
    // A record for every object of "users", in order; nulls and other
    // values are skipped.
    std::vector<std::shared_ptr<UserRecommendServerModel>> userRecommendServerModels;

    // None when the reply's "data" is not an object.
    static std::shared_ptr<UserRecommendListServerModel> initWithDictionary(
        const nlohmann::json& dictionary);
};
