/*
 * Builds the two membership records from server JSON by reading each field from its key through
 * ZVJsonMapper's number and text readers. The card model serves the buy reply, the card list and
 * ZVMembershipCardView alike.
 */
#include "paid/ZVMembershipModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"
#include "platform/foundation/Value.h"

using ZVJsonMapper::number;
using ZVJsonMapper::text;

std::shared_ptr<ZVMembershipModel> ZVMembershipModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto m = std::make_shared<ZVMembershipModel>();
    foundation::Value source(dictionary);
    m->fromUid = number(source["fromUid"]);
    m->fromAvatarUrl = text(source["fromAvatarUrl"]);
    m->fromNickName = text(source["fromNickName"]);
    m->toUid = number(source["toUid"]);
    m->toAvatarUrl = text(source["toAvatarUrl"]);
    m->toNickName = text(source["toNickName"]);
    m->addTime = number(source["addTime"]);
    m->expireTime = number(source["expireTime"]);
    m->lastUpdateTime = number(source["lastUpdateTime"]);
    m->status = number(source["status"]);
    // The card view shows a number only when this field is set.
    m->no = number(source["no"]);
    return m;
}

// A member-list entry keeps only the nickname, avatar, uid and number of each member.
std::shared_ptr<ZVMembershipUserModel> ZVMembershipUserModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto m = std::make_shared<ZVMembershipUserModel>();
    foundation::Value source(dictionary);
    m->nickName = text(source["nickName"]);
    m->avatarUrl = text(source["avatarUrl"]);
    m->uid = number(source["uid"]);
    m->no = number(source["no"]);
    return m;
}
