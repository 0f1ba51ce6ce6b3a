#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// The short form of a user embedded in posts, comments, notifications and
// recommendations.
class ZVUserInfoSimpleModel {
  public:
    ZVNumberField isV;      // raw VIP value
    ZVNumberField mStatus;  // raw membership status
    ZVNumberField uid;
    ZVTextField nickName;
    ZVTextField avatarUrl;
    bool isVip = false;              // isV is exactly 1
    long long membershipStatus = 2;  // mStatus, or 2 when the reply has none

    // "uid", "nickName", "avatarUrl", "vip", "mStatus".
    static std::shared_ptr<ZVUserInfoSimpleModel> initWithDictionary(
        const nlohmann::json& dictionary);
    // The sender part of a notification: "fromUid", "fromNickName",
    // "fromAvatarUrl", "fromVip", "mStatus".
    static std::shared_ptr<ZVUserInfoSimpleModel> initWithFromDictionary(
        const nlohmann::json& dictionary);
};
