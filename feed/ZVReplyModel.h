/*
 * Declares a reply and a page of replies, each built only from server JSON by initWithDictionary.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One reply to a published event.
class ZVReplyModel {
  public:
    std::optional<long long> id;
    std::optional<long long> eventId;
    std::optional<long long> uid;
    std::optional<std::string> avatarUrl;
    std::optional<std::string> nickName;
    std::optional<std::string> content;
    std::optional<std::string> resourceUrl;
    std::optional<long long> resourceType;
    std::optional<long long> createTime;

    static std::shared_ptr<ZVReplyModel> initWithDictionary(const nlohmann::json& dictionary);
};

// One page of replies; the server's key is "replys".
class ZVReplyListModel {
  public:
    // Parsed from the object elements of tempArray, in their order.
    std::vector<std::shared_ptr<ZVReplyModel>> replyList;
    std::optional<std::string> context;
    // Stays false until read from the page's "hasMore".
    bool hasMore = false;
    // Kept as received beside replyList; it stays empty when "replys" is missing or not an array.
    std::optional<nlohmann::json> tempArray;  // "replys" as received

    static std::shared_ptr<ZVReplyListModel> initWithDictionary(const nlohmann::json& dictionary);
};
