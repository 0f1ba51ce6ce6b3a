#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class StoryCoverInfoServerModle;

// Records of a published event that its detail screen reads from the server.
// Built by the messaging records' key-to-field rule: a value of the wrong
// kind is ignored, a JSON null empties its field.

// The counters of a published event.
class ZVEventCountInfoModel {
  public:
    std::optional<long long> replysCount;   // "replysCount"
    std::optional<long long> watchedCount;  // "watchedCount"
    std::optional<long long> likedCount;    // "likedCount"
    std::optional<long long> giftCount;     // "gotGiftsCount"
    std::optional<long long> sprockCount;   // "gotSq": currency earned through gifts

    static std::shared_ptr<ZVEventCountInfoModel> initWithDictionary(
        const nlohmann::json& dictionary);
};

// One user of an event's top-likers list.
class ZVEventLikeTopModel {
  public:
    std::optional<long long> id;
    std::optional<long long> uid;
    std::optional<std::string> avatarUrl;
    std::optional<std::string> nickName;
    std::optional<long long> count;  // likes this user gave
    std::optional<long long> createTime;

    static std::shared_ptr<ZVEventLikeTopModel> initWithDictionary(
        const nlohmann::json& dictionary);
};

// One page of a user's published events.
class ZVPublishedEventListModel {
  public:
    std::vector<std::shared_ptr<StoryCoverInfoServerModle>> publishEventList;
    std::optional<std::string> context;  // paging context of the next page
    bool hasMore = false;                // a null or missing "hasMore" reads NO
    // The raw "events" array the page was built from; none without one.
    std::shared_ptr<const nlohmann::json> tempArray;

    static std::shared_ptr<ZVPublishedEventListModel> initWithDictionary(
        const nlohmann::json& dictionary);
};
