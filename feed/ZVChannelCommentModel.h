#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

class ZVUserInfoSimpleModel;

// A comment on a channel's comment board; a reply post carries the one it
// answers.
class ZVChannelCommentModel {
  public:
    std::optional<long long> commentId;  // "id"
    std::optional<std::string> content;
    std::optional<long long> status;
    std::optional<long long> createTime;
    std::shared_ptr<ZVUserInfoSimpleModel> userInfoSimple;  // never empty

    static std::shared_ptr<ZVChannelCommentModel> init();
    static std::shared_ptr<ZVChannelCommentModel> initWithDictionary(
        const nlohmann::json& dictionary);
    void loadFromDict(const nlohmann::json& dictionary);
};
