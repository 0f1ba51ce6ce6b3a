#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

class ZVPostModel;

// The summary of a channel's newest post, as the channel list shows it.
class ZVChannelPostSummaryModel {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;

    Number channelId;
    Number postId;
    Number postIndexIdInChannel;  // "indexId"
    Number type;
    Number uid;
    Text avatarUrl;
    Text nickName;
    Text content;
    Number createTime;

    static std::shared_ptr<ZVChannelPostSummaryModel> initWithDictionary(
        const nlohmann::json& dictionary);
    static std::shared_ptr<ZVChannelPostSummaryModel> initWithPostModel(const ZVPostModel& post);
    void loadFromDict(const nlohmann::json& dictionary);
};

// A channel the signed-in user follows.
class ZVChannelModel {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;

    Number channelId;       // "id"
    Number channelOwnerId;  // "owner"
    Text ownerNickName;
    Text ownerAvatarUrl;
    Text channelIconUrl;  // "iconUrl"
    Text channelTitle;    // "title"
    Text channelDescription;
    Number channelCreateTime;                                     // "createTime"
    Number channelLastUpdateTime;                                 // "lastUpdateTime"
    std::shared_ptr<ZVChannelPostSummaryModel> postSummaryModel;  // "lastPost"
    Number hasNew;  // 1 when there are posts the user has not seen; never from JSON

    static std::shared_ptr<ZVChannelModel> initWithDictionary(const nlohmann::json& dictionary);
    void loadFromDict(const nlohmann::json& dictionary);

    // Takes the summary and its time as the channel's last update.
    void updateByPostSummary(const std::shared_ptr<ZVChannelPostSummaryModel>& summary);
};
