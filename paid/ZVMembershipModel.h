#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// Membership status: 0 not a member, 1 active, 2 expired. A viewer counts as
// a member only with status exactly 1.
inline constexpr long long kZVMembershipStatusActive = 1;
inline constexpr long long kZVMembershipStatusExpired = 2;

// One membership of a member ("from") in an owner ("to"): the buy reply's
// "membershipInfo", a card of the card list, a user's extended info.
class ZVMembershipModel {
  public:
    ZVNumberField fromUid;
    ZVTextField fromAvatarUrl;
    ZVTextField fromNickName;
    ZVNumberField toUid;
    ZVTextField toAvatarUrl;
    ZVTextField toNickName;
    ZVNumberField addTime;
    ZVNumberField expireTime;  // milliseconds since 1970
    ZVNumberField lastUpdateTime;
    ZVNumberField status;
    ZVNumberField no;  // shown as "No.%lld"

    static std::shared_ptr<ZVMembershipModel> initWithDictionary(const nlohmann::json& dictionary);
};

// One member in a user's member list.
class ZVMembershipUserModel {
  public:
    ZVTextField nickName;
    ZVTextField avatarUrl;
    ZVNumberField uid;
    ZVNumberField no;

    static std::shared_ptr<ZVMembershipUserModel> initWithDictionary(
        const nlohmann::json& dictionary);
};
