#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "tests/feed/FeedTestSupport.h"
#include "tests/support/FixtureServer.h"

namespace discoverytest {

using json = nlohmann::json;

// A "/user/billboard/<n>" or "/search/user" answer: users named prefix + uid.
inline std::string users(std::vector<long long> uids, bool hasMore, const json& context = nullptr,
                         const std::string& prefix = "用户") {
    json list = json::array();
    for (auto uid : uids)
        list.push_back({{"uid", uid}, {"nickName", prefix + std::to_string(uid)}});
    json data = {{"users", list}, {"hasMore", hasMore}};
    if (!context.is_null()) data["context"] = context;
    return feedtest::okReply(data);
}

// Serves a plain coloured square PNG at the path (and at its 300 × 300
// thumbnail address); answers the full URL.
inline std::string servePicture(zvtest::FixtureServer& server, const std::string& path,
                                unsigned rgb) {
    const auto png = *gfx::Image::withColor(gfx::Color::fromRGB(rgb), {120, 120}, 1)->pngData();
    const auto reply = zvtest::FixtureReply::text(std::string(png.begin(), png.end()), "image/png");
    server.on("GET", path, reply);
    server.on("GET", path + "@!300-300", reply);
    return server.url(path);
}

}  // namespace discoverytest
