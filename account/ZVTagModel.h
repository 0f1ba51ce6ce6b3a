#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// PLACEHOLDER: settings' user tag kept in account/ until settings/ exists; mapping only.
class ZVTagModel {
  public:
    ZVTextField tag;
    ZVTextField color;
    ZVNumberField isSelected;
    long long tagType = 0;

    // "tag", "color", "isSelected"; tagType stays 0.
    static std::shared_ptr<ZVTagModel> initWithDictionary(const nlohmann::json& dictionary);
    void setTagType(long long type) { tagType = type; }
};
