#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// The signed-in user's balances in the two currencies.
class ZVWealthModel {
  public:
    ZVNumberField mibble;         // "mq", paid-currency balance
    ZVNumberField sprock;         // "sq", earned-currency balance
    ZVNumberField histroySprock;  // "historyGotSq", earned in total

    static std::shared_ptr<ZVWealthModel> initWithDictionary(const nlohmann::json& dictionary);
};
