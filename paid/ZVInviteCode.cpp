/*
 * Builds invite-code models from server JSON: a single batch, a single code, and a page of
 * batches. Each initWithDictionary returns a new object and reads every field through the JSON
 * mapper. The batch list hands each non-null element of "batches" to
 * ZVInviteCodeBatch::initWithDictionary.
 */
#include "paid/ZVInviteCode.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"
#include "platform/foundation/Value.h"

using ZVJsonMapper::number;
using ZVJsonMapper::text;

std::shared_ptr<ZVInviteCodeBatch> ZVInviteCodeBatch::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto b = std::make_shared<ZVInviteCodeBatch>();
    foundation::Value source(dictionary);
    b->cid = number(source["id"]);
    b->uid = number(source["uid"]);
    b->batchId = number(source["batchId"]);
    b->codeType = number(source["codeType"]);
    b->num = number(source["num"]);
    b->createTime = number(source["createTime"]);
    return b;
}

std::shared_ptr<ZVInviteCode> ZVInviteCode::initWithDictionary(const nlohmann::json& dictionary) {
    auto c = std::make_shared<ZVInviteCode>();
    foundation::Value source(dictionary);
    c->cid = number(source["id"]);
    c->uid = number(source["uid"]);
    c->batchId = number(source["batchId"]);
    c->codeType = number(source["codeType"]);
    c->code = text(source["code"]);
    c->status = number(source["status"]);
    c->createTime = number(source["createTime"]);
    c->lastUpdateTime = number(source["lastUpdateTime"]);
    return c;
}

std::shared_ptr<ZVInviteCodeBatchList> ZVInviteCodeBatchList::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto l = std::make_shared<ZVInviteCodeBatchList>();
    foundation::Value source(dictionary);
    l->context = text(source["context"]);
    // Read through the mapper's boolean reader into an optional, unlike the number and text
    // fields.
    l->hasMore = ZVJsonMapper::boolean(source["hasMore"]);
    const auto batches = source["batches"];
    // A missing or non-array "batches" leaves the list empty, so the page is still returned.
    if (batches.isArray())
        for (const auto& element : *batches.json())
            if (!element.is_null())
                l->inviteCodeBatchList.push_back(ZVInviteCodeBatch::initWithDictionary(element));
    return l;
}
