#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

// PLACEHOLDER: the post record; keeps the post's reply object as given, none of its fields.
class ZVPostModel {
  public:
    std::shared_ptr<const nlohmann::json> dictionary;

    static std::shared_ptr<ZVPostModel> initWithDictionary(const nlohmann::json& dictionary);
};

// PLACEHOLDER: one photo of a photo set; only the local file path.
class ZVPostPhotoModel {
  public:
    std::optional<std::string> photoPath;
};
