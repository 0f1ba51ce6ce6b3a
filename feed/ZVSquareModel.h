#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVPostModel;

// One page of a paged post list (square, featured, albums).
class ZVSquareModel {
  public:
    std::vector<std::shared_ptr<ZVPostModel>> posts;  // server order
    std::optional<std::string> context;               // for the next page
    bool hasMore = false;
    std::optional<nlohmann::json> tempArray;  // "list" as received

    // "list", "context", "hasMore"; elements that are not objects are skipped.
    static std::shared_ptr<ZVSquareModel> initWithDictionary(const nlohmann::json& dictionary);
};
