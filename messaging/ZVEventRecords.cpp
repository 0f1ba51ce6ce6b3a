#include "messaging/ZVEventRecords.h"

#include <nlohmann/json.hpp>

#include "messaging/ZVRecordMapping.h"
#include "story/StoryCoverInfoServerModle.h"

using json = nlohmann::json;
using zvrecord::readNumber;
using zvrecord::readText;

std::shared_ptr<ZVEventCountInfoModel> ZVEventCountInfoModel::initWithDictionary(const json& d) {
    auto model = std::make_shared<ZVEventCountInfoModel>();
    readNumber(d, "replysCount", model->replysCount);
    readNumber(d, "watchedCount", model->watchedCount);
    readNumber(d, "likedCount", model->likedCount);
    readNumber(d, "gotGiftsCount", model->giftCount);
    readNumber(d, "gotSq", model->sprockCount);
    return model;
}

std::shared_ptr<ZVEventLikeTopModel> ZVEventLikeTopModel::initWithDictionary(const json& d) {
    auto model = std::make_shared<ZVEventLikeTopModel>();
    readNumber(d, "id", model->id);
    readNumber(d, "uid", model->uid);
    readText(d, "avatarUrl", model->avatarUrl);
    readText(d, "nickName", model->nickName);
    readNumber(d, "count", model->count);
    readNumber(d, "createTime", model->createTime);
    return model;
}

std::shared_ptr<ZVPublishedEventListModel> ZVPublishedEventListModel::initWithDictionary(
    const json& d) {
    auto model = std::make_shared<ZVPublishedEventListModel>();
    if (d.is_object()) {
        if (auto events = d.find("events"); events != d.end() && events->is_array())
            model->tempArray = std::make_shared<const json>(*events);
        readText(d, "context", model->context);
        zvrecord::readFlag(d, "hasMore", model->hasMore);
    }
    if (model->tempArray)
        for (const json& event : *model->tempArray)
            model->publishEventList.push_back(StoryCoverInfoServerModle::initWithDictionary(event));
    return model;
}
