/*
 * Converts between UserInfo and AccountModel in both directions, and archiving goes through the
 * model so that the stored form matches a server reply. updateFromModle copies the shared
 * ZVUserFields part in one step and derives isVip. getUserInfoModel rebuilds a reply-shaped
 * dictionary, using 0 for absent numbers and an empty string for absent texts. It then sets the
 * token, hello voice and channel through the model's own members.
 */
#include "account/UserInfo.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/KeyedArchive.h"

void UserInfo::updateFromModle(const AccountModel& model) {
    // A slice assignment copies every ZVUserFields member at once, so new shared fields need no
    // change here, and UserInfo's own members are left untouched.
    static_cast<ZVUserFields&>(*this) = model;
    // For example, a mark of 3 gives true, and an absent mark gives false.
    isVip = model.isV.value_or(0) != 0;
}

std::shared_ptr<AccountModel> UserInfo::getUserInfoModel() const {
    auto numberOrZero = [](const ZVNumberField& f) { return f.value_or(0); };
    auto textOrEmpty = [](const ZVTextField& f) { return f.value_or(std::string()); };
    // The reply's key names are used here, so userStatus goes out under "status" and the VIP flag
    // under "vip" as the text "1" or "0".
    nlohmann::json dictionary = {
        {"uid", numberOrZero(uid)},
        {"dNo", numberOrZero(dNo)},
        {"mobile", numberOrZero(mobile)},
        {"sex", numberOrZero(sex)},
        {"status", numberOrZero(userStatus)},
        {"storiesCount", numberOrZero(storiesCount)},
        {"publishedGoodsCount", numberOrZero(publishedGoodsCount)},
        {"authenticationAuditStatus", numberOrZero(authenticationAuditStatus)},
        {"userName", textOrEmpty(userName)},
        {"nickName", textOrEmpty(nickName)},
        {"avatarUrl", textOrEmpty(avatarUrl)},
        {"sign", textOrEmpty(sign)},
        {"province", textOrEmpty(province)},
        {"city", textOrEmpty(city)},
        {"leancloudClientId", textOrEmpty(leancloudClientId)},
        {"vip", isVip ? "1" : "0"},
    };
    // Carried so that they survive a restart (the reply format has them too).
    if (birthday) dictionary["birthday"] = *birthday;
    if (likedCount) dictionary["likedCount"] = *likedCount;

    // The token, hello voice and channel are not read from the dictionary, so they are set on the
    // parsed model afterwards.
    auto model = AccountModel::initWithDictionary(dictionary);
    model->setTokenInfo({{"token", textOrEmpty(token)}});
    model->localTokenExpireTime = localTokenExpireTime;
    model->setHelloVoice({{"resourceUrl", textOrEmpty(helloVoiceUrl)},
                          {"resourceDuration", numberOrZero(helloVoiceDuration)},
                          {"status", numberOrZero(helloVoiceAuditStatus)},
                          {"helloVoicePath", textOrEmpty(helloVoicePath)}});
    model->defaultChannelId = defaultChannelId;
    return model;
}

void UserInfo::encodeWithCoder(foundation::ArchiveObject& coder) const {
    getUserInfoModel()->encodeWithCoder(coder);
}

std::shared_ptr<UserInfo> UserInfo::initWithCoder(const foundation::ArchiveObject& coder) {
    // The record is rebuilt through the AccountModel constructor, so cacheAvatarImage is always
    // empty after a restore.
    return std::make_shared<UserInfo>(*AccountModel::initWithCoder(coder));
}
