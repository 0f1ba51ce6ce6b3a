#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

class AccountExtModel;
class ZVMembershipModel;
class ZVPostModel;

// A user's extended info as the user-info cache keeps it.
class UserInfoExt {
  public:
    std::shared_ptr<ZVPostModel> lastPost;              // none without a post object
    std::shared_ptr<ZVMembershipModel> membershipInfo;  // none without a membership object
    std::shared_ptr<const nlohmann::json> recentlyMemberships;
    ZVNumberField membershipCardsCount;
    ZVNumberField membershipsCount;
    long long relationship = 0;  // 0 when the reply has none

    explicit UserInfoExt(const AccountExtModel& model);
};
