/*
 * Maps the profile reply's data into an AccountExtModel. The nested post, membership and
 * recent-membership values are copied only when they have the expected kind, and the three
 * counters are read through ZVJsonMapper::number.
 */
#include "people/AccountExtModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

namespace {

// array chooses which kind is accepted. A match is copied into a new immutable JSON, so the model
// holds no reference into the reply.
std::shared_ptr<const nlohmann::json> member(const foundation::Value& value, bool array) {
    if (array ? !value.isArray() : !value.isObject()) return nullptr;
    return std::make_shared<const nlohmann::json>(*value.json());
}

}  // namespace

std::shared_ptr<AccountExtModel> AccountExtModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto model = std::make_shared<AccountExtModel>();
    foundation::Value source(dictionary);
    model->lastPost = member(source["lastPost"], false);
    model->membershipInfo = member(source["membershipInfo"], false);
    // Only here is an array expected; an object under this key gives null.
    model->recentlyMemberships = member(source["recentlyMemberships"], true);
    model->membershipCardsCount = ZVJsonMapper::number(source["membershipCardsCount"]);
    model->membershipsCount = ZVJsonMapper::number(source["membershipsCount"]);
    model->relationship = ZVJsonMapper::number(source["relationship"]);
    return model;
}
