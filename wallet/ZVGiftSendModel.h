#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// One sent gift: as the server lists it, or as the gift panel makes it after
// a successful send.
class ZVGiftSendModel {
  public:
    ZVNumberField giftId;
    ZVTextField giftName;
    ZVTextField imgUrl;  // "giftImgUrl"
    ZVNumberField num;
    ZVNumberField uid;  // the giver
    ZVTextField avatarUrl;
    ZVTextField nickName;
    ZVTextField toNickName;  // no reply key fills it
    ZVNumberField createTime;

    static std::shared_ptr<ZVGiftSendModel> initWithDictionary(const nlohmann::json& dictionary);
};
