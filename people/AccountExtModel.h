#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// A user's extended info as the profile query returns it (the whole "data",
// whose "user" and "defaultChannelId" the account record reads).
class AccountExtModel {
  public:
    // JSON objects and arrays as received; none when absent or of another kind.
    std::shared_ptr<const nlohmann::json> lastPost;             // a post object
    std::shared_ptr<const nlohmann::json> membershipInfo;       // the viewer's membership
    std::shared_ptr<const nlohmann::json> recentlyMemberships;  // array of memberships
    ZVNumberField membershipCardsCount;
    ZVNumberField membershipsCount;
    ZVNumberField relationship;  // 0 not following, 1 and 2 following

    // Always gives a record.
    static std::shared_ptr<AccountExtModel> initWithDictionary(const nlohmann::json& dictionary);
};
