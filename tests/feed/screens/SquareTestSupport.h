/*
 * Square-feed test helpers. postJson builds one post in channel 11 by user 7, with defaults that
 * extra can override. page wraps a list of ids into a list reply with hasMore and an optional
 * context. Posted subscribes to one notification name for as long as it lives and appends each
 * delivery to log.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "feed/ZVPostModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/feed/FeedTestSupport.h"

namespace squaretest {

using json = nlohmann::json;

// A square post by user 7 in channel 11.
inline json postJson(long long postId, const json& extra = json::object()) {
    json post = {{"postId", postId},   {"channelId", 11},
                 {"type", 2},          {"uid", 7},
                 {"nickName", "阿七"}, {"content", "第" + std::to_string(postId) + "条"},
                 {"likedCount", 3},    {"createTime", 1'700'000'000'000LL}};
    // Keys in extra replace the defaults, so a test can change content or likedCount for a single
    // post.
    post.update(extra);
    return post;
}

// A "/square/<n>/posts" answer of the ids given.
inline std::string page(std::vector<long long> ids, bool hasMore, const json& context = nullptr) {
    json list = json::array();
    for (auto id : ids) list.push_back(postJson(id));
    json data = {{"list", list}, {"hasMore", hasMore}};
    // A null context leaves the key out of the reply entirely instead of sending JSON null.
    if (!context.is_null()) data["context"] = context;
    return feedtest::okReply(data);
}

// Every notification of one name, in order.
class Posted {
  public:
    explicit Posted(const std::string& name)
        : token_(foundation::NotificationCenter::defaultCenter().addObserver(
              name, {}, [this](const foundation::Notification& n) { log.push_back(n); })) {}
    std::vector<foundation::Notification> log;

  private:
    // Declared after log, so log is already constructed when the constructor's initializer adds
    // the observer.
    foundation::NotificationCenter::Token token_;
};

}  // namespace squaretest
