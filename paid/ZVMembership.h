#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// The membership carried by a sign-up reply ("membershipInfo"); the caller does not read it.
class ZVMembership {
  public:
    ZVNumberField cid;  // "id"
    ZVNumberField uid;
    ZVNumberField memberNo;
    ZVNumberField idolUid;
    ZVTextField idolNickName;
    ZVNumberField joinType;
    ZVNumberField status;
    ZVNumberField createTime;
    ZVNumberField lastUpdateTime;
    ZVNumberField expireTime;

    // Always gives a record; absent members leave their fields empty.
    static std::shared_ptr<ZVMembership> initWithDictionary(const nlohmann::json& dictionary);
};
