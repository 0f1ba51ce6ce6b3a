/*
 * Builds a ZVMembership from one JSON object by reading each field from its key through
 * ZVJsonMapper's number and text readers. The server's "id" is stored in cid.
 */
#include "paid/ZVMembership.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

std::shared_ptr<ZVMembership> ZVMembership::initWithDictionary(const nlohmann::json& dictionary) {
    auto m = std::make_shared<ZVMembership>();
    foundation::Value source(dictionary);
    using ZVJsonMapper::number;
    m->cid = number(source["id"]);
    m->uid = number(source["uid"]);
    m->memberNo = number(source["memberNo"]);
    m->idolUid = number(source["idolUid"]);
    m->idolNickName = ZVJsonMapper::text(source["idolNickName"]);
    m->joinType = number(source["joinType"]);
    m->status = number(source["status"]);
    m->createTime = number(source["createTime"]);
    m->lastUpdateTime = number(source["lastUpdateTime"]);
    m->expireTime = number(source["expireTime"]);
    return m;
}
