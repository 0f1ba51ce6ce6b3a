/*
 * Builds a bell-list notification from server JSON. Each field is read under the key of its name
 * with the zvrecord rule, starting from an empty model, so missing, null or mistyped values all
 * end up empty.
 */
#include "messaging/ZVSystemNotifyModel.h"

#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "messaging/ZVRecordMapping.h"

ZVSystemNotifyModel::ZVSystemNotifyModel()
    : userInfoSimple(std::make_shared<ZVUserInfoSimpleModel>()) {
    // A sender made empty has no membership status yet.
    userInfoSimple->membershipStatus = 0;
}

std::shared_ptr<ZVSystemNotifyModel> ZVSystemNotifyModel::initWithDictionary(
    const nlohmann::json& d) {
    using zvrecord::readNumber;
    using zvrecord::readText;
    auto model = std::make_shared<ZVSystemNotifyModel>();
    readText(d, "content", model->content);
    readNumber(d, "type", model->type);
    readNumber(d, "relatedId", model->relatedId);
    readNumber(d, "resourceType", model->resourceType);
    readText(d, "resourceUrl", model->resourceUrl);
    readNumber(d, "extRelatedId", model->extRelatedId);
    readText(d, "extContent", model->extContent);
    readNumber(d, "timestamp", model->timestamp);
    // The sender stays the constructor's empty record unless the lookup returns one.
    if (auto sender = ZVUserInfoSimpleModel::initWithFromDictionary(d))
        model->userInfoSimple = sender;
    return model;
}
