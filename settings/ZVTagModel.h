#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "account/AccountModel.h"

// One tag of the user's profile: its text (also its identity), its colour in
// the selected row (six hex digits), whether it is selected (absent: no) and
// its category (1, 2, 3; 0 where nobody set it).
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
