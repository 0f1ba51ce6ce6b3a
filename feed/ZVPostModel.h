#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

// PLACEHOLDER: the post record; keeps the post's reply object as given, none of its fields.
class ZVPostModel {
  public:
    std::shared_ptr<const nlohmann::json> dictionary;

    static std::shared_ptr<ZVPostModel> initWithDictionary(const nlohmann::json& dictionary);
};
