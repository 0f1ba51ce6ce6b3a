#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class StoryCoverInfoServerModle;

// One page of the published-story or recommended-story list, made from the
// reply's "data". A value of the wrong kind is skipped.
class StoryListServerModle {
  public:
    std::shared_ptr<const nlohmann::json> sceneCoverInfoArray;  // "events" as it came
    std::vector<std::shared_ptr<StoryCoverInfoServerModle>> storyCoverInfoServerModles;
    std::optional<std::string> context;  // send it back for the next page
    bool hasMore = false;

    // Never none; "data" that is not an object gives an empty page.
    static std::shared_ptr<StoryListServerModle> initWithDictionary(const nlohmann::json& data);
};
