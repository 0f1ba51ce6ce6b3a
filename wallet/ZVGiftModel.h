#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// One gift of the catalogue.
class ZVGiftModel {
  public:
    ZVNumberField giftId;  // "id"
    ZVTextField name;
    ZVTextField giftDesc;  // "description"
    ZVTextField imgUrl;
    ZVNumberField price;  // Mibble for one gift
    ZVNumberField unit;

    static std::shared_ptr<ZVGiftModel> initWithDictionary(const nlohmann::json& dictionary);
};
