#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

// One entry of a page of published stories or events: ids, owner, title, description, cover and
// media URLs, type, status and times.
// A value of the wrong kind for its field is skipped; a JSON null leaves the field empty.
class StoryCoverInfoServerModle {
  public:
    std::optional<long long> sid;  // "id"
    std::optional<long long> rootId;
    std::optional<long long> parentId;
    std::optional<long long> uid;
    std::optional<std::string> title;
    std::optional<std::string> avatarUrl;
    std::optional<std::string> nickName;
    std::optional<std::string> sdescription;  // "description"
    std::optional<std::string> coverUrl;
    std::optional<std::string> resourceUrl;
    std::optional<long long> type;
    std::optional<long long> status;
    std::optional<long long> createTime;      // ms since 1970
    std::optional<long long> lastUpdateTime;  // ms since 1970

    // Never none; an entry that is not an object gives an empty record.
    static std::shared_ptr<StoryCoverInfoServerModle> initWithDictionary(
        const nlohmann::json& dictionary);
};
