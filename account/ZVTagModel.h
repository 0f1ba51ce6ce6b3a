#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// PLACEHOLDER: the settings subsystem's user tag, kept here until settings/
// exists; only the reply mapping of the tag endpoints.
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
