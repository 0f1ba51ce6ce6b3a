/*
 * Converts the account record between three forms: the JSON reply object, the token and
 * greeting-voice sub-objects, and the keyed archive. Each conversion walks a table of member
 * pointers into ZVUserFields. A new field therefore needs a row in the JSON table, in the archive
 * table, or both. initWithDictionary and setHelloVoice set an absent audit status to 0, while the
 * archive keeps an absent one empty.
 */
#include "account/AccountModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "net/ZVJsonMapper.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace {

using foundation::Value;
namespace map = ZVJsonMapper;

// The JSON members that map to the account fields of the same name.
struct NumberMember {
    const char* key;
    ZVNumberField ZVUserFields::*field;
};
struct TextMember {
    const char* key;
    ZVTextField ZVUserFields::*field;
};

// The JSON key "status" fills userStatus; every other key names its own field. Values go through
// ZVJsonMapper's number conversion.
constexpr NumberMember kNumberMembers[] = {
    {"uid", &ZVUserFields::uid},
    {"dNo", &ZVUserFields::dNo},
    {"mobile", &ZVUserFields::mobile},
    {"sex", &ZVUserFields::sex},
    {"storiesCount", &ZVUserFields::storiesCount},
    {"followersCount", &ZVUserFields::followersCount},
    {"followsCount", &ZVUserFields::followsCount},
    {"publishedGoodsCount", &ZVUserFields::publishedGoodsCount},
    {"authenticationAuditStatus", &ZVUserFields::authenticationAuditStatus},
    {"birthday", &ZVUserFields::birthday},
    {"likedCount", &ZVUserFields::likedCount},
    {"status", &ZVUserFields::userStatus},
};

constexpr TextMember kTextMembers[] = {
    {"userName", &ZVUserFields::userName},
    {"nickName", &ZVUserFields::nickName},
    {"avatarUrl", &ZVUserFields::avatarUrl},
    {"sign", &ZVUserFields::sign},
    {"province", &ZVUserFields::province},
    {"city", &ZVUserFields::city},
    {"leancloudClientId", &ZVUserFields::leancloudClientId},
};

}  // namespace

std::shared_ptr<AccountModel> AccountModel::initWithDictionary(const nlohmann::json& dictionary) {
    // A reply that is not an object yields nullptr instead of an empty model.
    if (!dictionary.is_object()) return nullptr;
    auto model = std::make_shared<AccountModel>();
    Value source(dictionary);
    for (const auto& m : kNumberMembers) model.get()->*m.field = map::number(source[m.key]);
    for (const auto& m : kTextMembers) model.get()->*m.field = map::text(source[m.key]);
    Value vip = source["vip"];
    // A numeric vip is kept as is, so 2 stays 2. Otherwise map::boolean decides: true gives 1, and
    // false or none gives 0.
    model->isV = vip.isNumber() ? vip.longLongValue() : map::boolean(vip).value_or(false) ? 1 : 0;
    if (!model->authenticationAuditStatus) model->authenticationAuditStatus = 0;
    if (!model->helloVoiceAuditStatus) model->helloVoiceAuditStatus = 0;
    return model;
}

void AccountModel::setTokenInfo(const nlohmann::json& tokenInfo) {
    Value source(tokenInfo);
    token = map::text(source["token"]);
    tokenExpireTime = map::floating(source["tokenExpireTime"]);
    // Expiry is stored as now plus the lifetime in seconds, so lifetime 3600 at now 1000 gives
    // 4600. A missing, zero or negative lifetime leaves localTokenExpireTime as it was.
    if (tokenExpireTime && *tokenExpireTime > 0) {
        // A huge lifetime ("1e19") must not wrap to a past instant, which
        // would sign the user out at the next start.
        constexpr double kLatest = 9.0e15;  // seconds; far past any real expiry, exact in a double
        const double at = foundation::nowSeconds() + *tokenExpireTime;
        localTokenExpireTime = static_cast<long long>(std::min(at, kLatest));
    }
}

void AccountModel::setHelloVoice(const nlohmann::json& helloVoice) {
    Value source(helloVoice);
    helloVoiceUrl = map::text(source["resourceUrl"]);
    helloVoiceDuration = map::number(source["resourceDuration"]);
    helloVoiceAuditStatus = map::number(source["status"]);
    helloVoicePath = map::text(source["helloVoicePath"]);
    if (!helloVoiceAuditStatus) helloVoiceAuditStatus = 0;
}

namespace {

// The archive's keys, in the order they are written and read.
struct ArchivedField {
    const char* key;
    ZVNumberField ZVUserFields::*number = nullptr;
    ZVTextField ZVUserFields::*text = nullptr;
};
// A row holding only a key stands for isV, which is a field of the model rather than of
// ZVUserFields. Rows with a number pointer are archived as integers, and rows with a text pointer
// as strings.
const ArchivedField kArchivedFields[] = {
    {"uid", &ZVUserFields::uid},
    {"dNo", &ZVUserFields::dNo},
    {"userName", nullptr, &ZVUserFields::userName},
    {"mobile", &ZVUserFields::mobile},
    {"sex", &ZVUserFields::sex},
    {"nickName", nullptr, &ZVUserFields::nickName},
    {"avatarUrl", nullptr, &ZVUserFields::avatarUrl},
    {"sign", nullptr, &ZVUserFields::sign},
    {"province", nullptr, &ZVUserFields::province},
    {"city", nullptr, &ZVUserFields::city},
    {"userStatus", &ZVUserFields::userStatus},
    {"token", nullptr, &ZVUserFields::token},
    {"localTokenExpireTime", &ZVUserFields::localTokenExpireTime},
    {"leancloudClientId", nullptr, &ZVUserFields::leancloudClientId},
    {"isV"},  // the model's own field
    {"publishedGoodsCount", &ZVUserFields::publishedGoodsCount},
    {"authenticationAuditStatus", &ZVUserFields::authenticationAuditStatus},
    {"helloVoiceUrl", nullptr, &ZVUserFields::helloVoiceUrl},
    {"helloVoiceAuditStatus", &ZVUserFields::helloVoiceAuditStatus},
    {"helloVoiceDuration", &ZVUserFields::helloVoiceDuration},
    {"birthday", &ZVUserFields::birthday},
    {"likedCount", &ZVUserFields::likedCount},
    {"defaultChannelId", &ZVUserFields::defaultChannelId},
};

ZVNumberField decodeNumber(const foundation::ArchiveObject& coder, const char* key) {
    // A missing or null key gives none. A value stored as text is parsed as an integer, so an
    // archive that holds a number as a string still reads.
    if (!coder.containsValueForKey(key)) return std::nullopt;
    foundation::ArchiveValue value = coder.decodeValueForKey(key);
    if (value.isNull()) return std::nullopt;
    if (auto text = value.text()) return foundation::longLongValue(*text);
    return value.int64Value();
}

}  // namespace

void AccountModel::encodeWithCoder(foundation::ArchiveObject& coder) const {
    for (const auto& f : kArchivedFields) {
        if (f.number) {
            // Empty fields are not written at all, so initWithCoder reads them back as none.
            if (const auto& v = this->*f.number) coder.encodeInt64(*v, f.key);
        } else if (f.text) {
            if (const auto& v = this->*f.text) coder.encodeString(*v, f.key);
        } else if (isV) {
            coder.encodeInt64(*isV, f.key);
        }
    }
}

// Always returns a model. An archive missing every key gives a model with all fields empty, and
// load then checks uid and token itself.
std::shared_ptr<AccountModel> AccountModel::initWithCoder(const foundation::ArchiveObject& coder) {
    auto model = std::make_shared<AccountModel>();
    for (const auto& f : kArchivedFields) {
        if (f.number)
            model.get()->*f.number = decodeNumber(coder, f.key);
        else if (f.text)
            model.get()->*f.text = coder.decodeStringForKey(f.key);
        else
            model->isV = decodeNumber(coder, f.key);
    }
    return model;
}
