/*
 * Fills channel-list records from JSON and from posts. A channel's newest post is kept as a
 * ZVChannelPostSummaryModel. It is read from the nested "lastPost" object or copied field by field
 * from a ZVPostModel. updateByPostSummary later swaps it in together with the channel's last
 * update time.
 */
#include "feed/ZVChannelModel.h"

#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"
#include "messaging/ZVRecordMapping.h"

using json = nlohmann::json;
using zvrecord::readNumber;
using zvrecord::readText;

std::shared_ptr<ZVChannelPostSummaryModel> ZVChannelPostSummaryModel::initWithDictionary(
    const json& dictionary) {
    auto summary = std::make_shared<ZVChannelPostSummaryModel>();
    summary->loadFromDict(dictionary);
    return summary;
}

void ZVChannelPostSummaryModel::loadFromDict(const json& d) {
    readNumber(d, "channelId", channelId);
    readNumber(d, "postId", postId);
    readNumber(d, "indexId", postIndexIdInChannel);
    readNumber(d, "type", type);
    readNumber(d, "uid", uid);
    readText(d, "avatarUrl", avatarUrl);
    readText(d, "nickName", nickName);
    readText(d, "content", content);
    readNumber(d, "createTime", createTime);
}

std::shared_ptr<ZVChannelPostSummaryModel> ZVChannelPostSummaryModel::initWithPostModel(
    const ZVPostModel& post) {
    auto summary = std::make_shared<ZVChannelPostSummaryModel>();
    summary->channelId = post.channelId;
    summary->postId = post.postId;
    summary->postIndexIdInChannel = post.indexIdInChannel;
    summary->type = post.type;
    // A post without an author record leaves uid, avatar and nickname empty in the summary.
    if (post.userInfoSimple) {
        summary->uid = post.userInfoSimple->uid;
        summary->avatarUrl = post.userInfoSimple->avatarUrl;
        summary->nickName = post.userInfoSimple->nickName;
    }
    summary->content = post.content;
    summary->createTime = post.createTime;
    return summary;
}

std::shared_ptr<ZVChannelModel> ZVChannelModel::initWithDictionary(const json& dictionary) {
    auto channel = std::make_shared<ZVChannelModel>();
    channel->loadFromDict(dictionary);
    return channel;
}

void ZVChannelModel::loadFromDict(const json& d) {
    readNumber(d, "id", channelId);
    readNumber(d, "owner", channelOwnerId);
    readText(d, "ownerNickName", ownerNickName);
    readText(d, "ownerAvatarUrl", ownerAvatarUrl);
    readText(d, "iconUrl", channelIconUrl);
    readText(d, "title", channelTitle);
    readText(d, "description", channelDescription);
    readNumber(d, "createTime", channelCreateTime);
    readNumber(d, "lastUpdateTime", channelLastUpdateTime);
    // The summary is read only when the dictionary is an object and "lastPost" is itself an
    // object; otherwise a summary this object already holds is kept.
    if (d.is_object())
        if (auto it = d.find("lastPost"); it != d.end() && it->is_object())
            postSummaryModel = ZVChannelPostSummaryModel::initWithDictionary(*it);
    // A fresh channel starts at 0, while a value already set on this object survives a reload.
    if (!hasNew) hasNew = 0;
}

void ZVChannelModel::updateByPostSummary(
    const std::shared_ptr<ZVChannelPostSummaryModel>& summary) {
    postSummaryModel = summary;
    // A null summary clears the update time too, and so does a summary that has no createTime.
    channelLastUpdateTime = summary ? summary->createTime : std::nullopt;
}
