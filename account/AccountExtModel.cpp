/*
 * Builds a record from a profile reply's data object. Each of the six named members is copied into
 * its own shared, read-only JSON value, or left null when the key is missing.
 */
#include "account/AccountExtModel.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

std::shared_ptr<AccountExtModel> AccountExtModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    auto model = std::make_shared<AccountExtModel>();
    foundation::Value source(dictionary);
    // A key holding JSON null is treated like a missing key, so callers only need to test the
    // pointer.
    auto member = [&](const char* key) -> std::shared_ptr<const nlohmann::json> {
        foundation::Value v = source[key];
        if (!v.exists() || v.isNull()) return nullptr;
        return std::make_shared<const nlohmann::json>(*v.json());
    };
    model->lastPost = member("lastPost");
    model->membershipInfo = member("membershipInfo");
    model->recentlyMemberships = member("recentlyMemberships");
    model->membershipCardsCount = member("membershipCardsCount");
    model->membershipsCount = member("membershipsCount");
    model->relationship = member("relationship");
    return model;
}
