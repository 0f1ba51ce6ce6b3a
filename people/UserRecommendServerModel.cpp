/*
 * Decodes people-list replies. A page object yields its cursor, its more flag, the raw users array
 * and one user record per object element. Each record is read field by field from that same
 * element.
 */
#include "people/UserRecommendServerModel.h"

#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "net/ZVJsonMapper.h"

std::shared_ptr<UserRecommendServerModel> UserRecommendServerModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto model = std::make_shared<UserRecommendServerModel>();
    foundation::Value source(dictionary);
    model->sex = ZVJsonMapper::number(source["sex"]);
    model->sign = ZVJsonMapper::text(source["sign"]);
    model->province = ZVJsonMapper::text(source["province"]);
    model->city = ZVJsonMapper::text(source["city"]);
    model->relationship = ZVJsonMapper::number(source["relationship"]);
    model->authenticationAuditStatus = ZVJsonMapper::number(source["authenticationAuditStatus"]);
    model->dNo = ZVJsonMapper::number(source["dNo"]);
    model->followersCount = ZVJsonMapper::number(source["followersCount"]);
    model->postsCount = ZVJsonMapper::number(source["postsCount"]);
    model->likedCount = ZVJsonMapper::number(source["likedCount"]);
    // The simple info is decoded from the whole element rather than a nested key, so both models
    // read the same object.
    model->userInfoSimple = ZVUserInfoSimpleModel::initWithDictionary(dictionary);
    return model;
}

std::shared_ptr<UserRecommendListServerModel> UserRecommendListServerModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    foundation::Value source(dictionary);
    // A non-object gives null rather than an empty page, so callers can tell a bad reply from an
    // empty list.
    if (!source.isObject()) return nullptr;
    auto model = std::make_shared<UserRecommendListServerModel>();
    if (source["users"].isArray())
        model->tempArray = std::make_shared<const nlohmann::json>(*source["users"].json());
    model->context = ZVJsonMapper::text(source["context"]);
    // When the mapper yields no value, the page reports no more.
    model->hasMore = ZVJsonMapper::boolean(source["hasMore"]).value_or(false);
    // Records follow array order, but non-object elements are dropped, so a record's index can
    // differ from its array index.
    if (model->tempArray)
        for (const auto& user : foundation::Value(*model->tempArray).elements())
            if (user.isObject())
                model->userRecommendServerModels.push_back(
                    UserRecommendServerModel::initWithDictionary(*user.json()));
    return model;
}
