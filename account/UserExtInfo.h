#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// What the server says about the signed-in user's relation to another user,
// as the reply gives it.
class UserExtInfoModel {
  public:
    ZVNumberField forUid;  // set by the caller
    ZVNumberField isBeFollowed;
    ZVNumberField relationship;
    bool isMembership = false;  // the reply carried "membershipInfo"
    ZVNumberField memberNo;
    ZVNumberField status;
    ZVNumberField expireTime;

    // Always gives a record, whatever "data" holds.
    static std::shared_ptr<UserExtInfoModel> initWithDictionary(const nlohmann::json& dictionary);
};

// The same relation, prepared for screens.
class UserExtInfo {
  public:
    ZVNumberField forUid;
    bool isBeFollowed = false;
    long long relationship = 0;  // 0 not following; 1 and 2 following
    bool isMembership = false;
    ZVNumberField memberNo;
    long long status = 0;      // 1 active membership
    ZVNumberField expireTime;  // milliseconds since 1970

    explicit UserExtInfo(const UserExtInfoModel& model) { updateForModel(model); }
    void updateForModel(const UserExtInfoModel& model);
};
