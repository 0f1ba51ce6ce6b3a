/*
 * Turns server JSON into reward records and into pages of rewards or entry posts. A record reads
 * each field by key through the mapper and reads its publisher from the same top-level object.
 * Both page types go through ZVPaging::read on the "list" key and copy out its items, cursor and
 * more flag.
 */
#include "paid/ZVRewardModel.h"

#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostModel.h"
#include "net/ZVJsonMapper.h"
#include "paid/ZVPaging.h"
#include "platform/foundation/Value.h"

using ZVJsonMapper::number;
using ZVJsonMapper::text;

// The publisher starts as an empty user, so a default record never has a null userInfoSimple.
ZVRewardModel::ZVRewardModel() : userInfoSimple(std::make_shared<ZVUserInfoSimpleModel>()) {}

std::shared_ptr<ZVRewardModel> ZVRewardModel::initWithDictionary(const nlohmann::json& dictionary) {
    auto r = std::make_shared<ZVRewardModel>();
    foundation::Value source(dictionary);
    r->rewardId = number(source["id"]);
    // The whole reward object is passed because the publisher's fields sit at its top level; a
    // non-object keeps the empty user.
    if (dictionary.is_object())
        r->userInfoSimple = ZVUserInfoSimpleModel::initWithDictionary(dictionary);
    r->joinedCount = number(source["joinedCount"]);
    r->title = text(source["title"]);
    r->desc = text(source["description"]);
    r->money = number(source["money"]);
    // money is read twice: once as a number, and once as text to show the prize as sent.
    r->moneyText = text(source["money"]);
    r->status = number(source["status"]);
    r->createTime = number(source["createTime"]);
    r->endTime = number(source["endTime"]);
    const auto users = source["joinedUsers"];
    // The array is copied and shared read-only; anything else leaves joinedUsers null.
    if (users.isArray()) r->joinedUsers = std::make_shared<const nlohmann::json>(*users.json());
    return r;
}

std::shared_ptr<ZVRewardListModel> ZVRewardListModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto page = ZVPaging::read<ZVRewardModel>(dictionary, "list");
    auto l = std::make_shared<ZVRewardListModel>();
    l->rewards = std::move(page.items);
    l->context = std::move(page.context);
    l->hasMore = page.hasMore;
    return l;
}

std::shared_ptr<ZVRewardPostModel> ZVRewardPostModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto page = ZVPaging::read<ZVPostModel>(dictionary, "list");
    auto p = std::make_shared<ZVRewardPostModel>();
    p->posts = std::move(page.items);
    p->context = std::move(page.context);
    p->hasMore = page.hasMore;
    return p;
}
