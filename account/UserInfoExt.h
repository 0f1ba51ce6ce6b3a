#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

class AccountExtModel;
class ZVMembership;
class ZVPostModel;

// PLACEHOLDER: the settings subsystem's extended user information, kept here
// until settings/ exists; built from the extended account record and only
// handed on.
class UserInfoExt {
  public:
    std::shared_ptr<ZVPostModel> lastPost;
    std::shared_ptr<ZVMembership> membershipInfo;
    std::shared_ptr<const nlohmann::json> membershipsCount;
    std::shared_ptr<const nlohmann::json> membershipCardsCount;
    std::shared_ptr<const nlohmann::json> recentlyMemberships;
    long long relationship = 0;

    explicit UserInfoExt(const AccountExtModel& model);
};
