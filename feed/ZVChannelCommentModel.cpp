/*
 * Builds channel comments. init always attaches an empty author record, and initWithDictionary
 * fills the comment from JSON. loadFromDict reads the comment's own keys, then builds the author
 * from the same dictionary, so the author's keys sit beside the comment's.
 */
#include "feed/ZVChannelCommentModel.h"

#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "messaging/ZVRecordMapping.h"

std::shared_ptr<ZVChannelCommentModel> ZVChannelCommentModel::init() {
    auto comment = std::make_shared<ZVChannelCommentModel>();
    comment->userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
    return comment;
}

std::shared_ptr<ZVChannelCommentModel> ZVChannelCommentModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto comment = init();
    comment->loadFromDict(dictionary);
    return comment;
}

void ZVChannelCommentModel::loadFromDict(const nlohmann::json& d) {
    zvrecord::readNumber(d, "id", commentId);
    zvrecord::readText(d, "content", content);
    zvrecord::readNumber(d, "createTime", createTime);
    zvrecord::readNumber(d, "status", status);
    // Replaces the author made by init with a new one, read from the top-level object rather than
    // from a nested key.
    userInfoSimple = ZVUserInfoSimpleModel::initWithDictionary(d);
}
