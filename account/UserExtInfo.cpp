/*
 * Maps a relation reply into UserExtInfoModel and copies that model into the screen-ready
 * UserExtInfo. Fields the reply lacks stay empty in the model. UserExtInfo turns the flag and the
 * codes into zero defaults but keeps forUid, memberNo and expireTime as optional fields.
 */
#include "account/UserExtInfo.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<UserExtInfoModel> UserExtInfoModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto model = std::make_shared<UserExtInfoModel>();
    foundation::Value source(dictionary);
    model->isBeFollowed = ZVJsonMapper::number(source["isBeFollowed"]);
    model->relationship = ZVJsonMapper::number(source["relationship"]);
    foundation::Value membership = source["membershipInfo"];
    // The three membership fields are read only when "membershipInfo" is present and not null;
    // otherwise isMembership stays false and they stay empty.
    if (membership.exists() && !membership.isNull()) {
        model->isMembership = true;
        model->memberNo = ZVJsonMapper::number(membership["memberNo"]);
        model->status = ZVJsonMapper::number(membership["status"]);
        model->expireTime = ZVJsonMapper::number(membership["expireTime"]);
    }
    return model;
}

void UserExtInfo::updateForModel(const UserExtInfoModel& model) {
    forUid = model.forUid;
    memberNo = model.memberNo;
    expireTime = model.expireTime;
    // An absent value counts as false, and any nonzero value, such as 2, counts as true.
    isBeFollowed = model.isBeFollowed.value_or(0) != 0;
    relationship = model.relationship.value_or(0);
    status = model.status.value_or(0);
    isMembership = model.isMembership;
}
