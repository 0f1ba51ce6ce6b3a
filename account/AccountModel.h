#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace foundation {
class ArchiveObject;
}

using ZVNumberField = std::optional<long long>;
using ZVTextField = std::optional<std::string>;

// The fields that the account record and the user record share, by name.
// Absent and 0 (or empty) are different states.
struct ZVUserFields {
    ZVNumberField uid;
    ZVNumberField dNo;  // public ID number
    ZVTextField userName;
    ZVNumberField mobile;
    ZVNumberField sex;  // 1 male, 0 female, else undisclosed
    ZVTextField nickName;
    ZVTextField avatarUrl;
    ZVTextField sign;
    ZVTextField province;
    ZVTextField city;
    ZVNumberField userStatus;  // 0 while the profile is incomplete
    ZVNumberField storiesCount;
    ZVTextField leancloudClientId;  // the message user id
    ZVNumberField followersCount;
    ZVNumberField followsCount;
    ZVNumberField birthday;  // milliseconds since 1970
    ZVNumberField likedCount;
    ZVNumberField defaultChannelId;
    ZVTextField token;
    ZVNumberField localTokenExpireTime;  // absolute expiry, whole seconds since 1970
    ZVNumberField publishedGoodsCount;
    ZVNumberField authenticationAuditStatus;  // 2 approved, 1 waiting, -1 rejected
    ZVTextField helloVoiceUrl;
    ZVNumberField helloVoiceAuditStatus;
    ZVNumberField helloVoiceDuration;  // milliseconds
    ZVTextField helloVoicePath;

    bool operator==(const ZVUserFields&) const = default;
};

// A user's account as the server describes it, and the form in which the
// signed-in user is archived.
class AccountModel : public ZVUserFields {
  public:
    std::optional<double> tokenExpireTime;  // lifetime in seconds, as given
    // VIP mark; a text mark reads as 1 or 0.
    ZVNumberField isV;

    // From a reply's account object; none when it is not a JSON object.
    static std::shared_ptr<AccountModel> initWithDictionary(const nlohmann::json& dictionary);

    // "token" and "tokenExpireTime"; a lifetime above 0 sets the absolute
    // expiry to now plus the lifetime, cut to whole seconds.
    void setTokenInfo(const nlohmann::json& tokenInfo);
    // "resourceUrl", "resourceDuration", "status" and "helloVoicePath".
    void setHelloVoice(const nlohmann::json& helloVoice);

    // The sign-in archive's keys; absent fields are left out.
    void encodeWithCoder(foundation::ArchiveObject& coder) const;
    static std::shared_ptr<AccountModel> initWithCoder(const foundation::ArchiveObject& coder);
};
