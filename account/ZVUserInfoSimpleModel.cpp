/*
 * Builds the short user form from a JSON object through one builder that both entry points share.
 * The two differ only in which four keys they read; "mStatus" is read under that same name in both
 * forms.
 */
#include "account/ZVUserInfoSimpleModel.h"

#include <nlohmann/json.hpp>

#include "net/ZVJsonMapper.h"

namespace {

struct Keys {
    const char* uid;
    const char* nickName;
    const char* avatarUrl;
    const char* vip;
};

std::shared_ptr<ZVUserInfoSimpleModel> build(const nlohmann::json& dictionary, const Keys& keys) {
    auto model = std::make_shared<ZVUserInfoSimpleModel>();
    if (dictionary.is_object()) {
        foundation::Value source(dictionary);
        model->uid = ZVJsonMapper::number(source[keys.uid]);
        model->nickName = ZVJsonMapper::text(source[keys.nickName]);
        model->avatarUrl = ZVJsonMapper::text(source[keys.avatarUrl]);
        model->isV = ZVJsonMapper::number(source[keys.vip]);
        model->mStatus = ZVJsonMapper::number(source["mStatus"]);
    }
    // These are derived after the object check, so a non-object reply still gets isVip false and
    // membershipStatus 2. A "vip" of 2 also gives false, since only exactly 1 counts.
    model->isVip = model->isV == 1;
    model->membershipStatus = model->mStatus.value_or(2);
    return model;
}

}  // namespace

std::shared_ptr<ZVUserInfoSimpleModel> ZVUserInfoSimpleModel::initWithDictionary(
    const nlohmann::json& dictionary) {
    return build(dictionary, {"uid", "nickName", "avatarUrl", "vip"});
}

std::shared_ptr<ZVUserInfoSimpleModel> ZVUserInfoSimpleModel::initWithFromDictionary(
    const nlohmann::json& dictionary) {
    return build(dictionary, {"fromUid", "fromNickName", "fromAvatarUrl", "fromVip"});
}
