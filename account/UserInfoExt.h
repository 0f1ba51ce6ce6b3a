#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

class AccountExtModel;
class ZVMembership;
class ZVPostModel;

// PLACEHOLDER: settings' extended user info kept in account/; built and handed on, unread.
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
