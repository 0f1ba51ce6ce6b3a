/*
 * Adds the common keys to a parameter dictionary and signs it. Both public entry points go through
 * the same two helpers, and signing comes after the common keys are set, so the signature covers
 * the timestamp and the key.
 */
#include "net/ZVParamHelp.h"

#include "net/OAuthUtil.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/Date.h"

namespace {

const char* const kDefaultVersion = "1.0";

void addCommonParams(ZVParams& params, ZVParamValue version) {
    params["clientType"] = 1;
    params["version"] = std::move(version);
    params["apikey"] = ZVServerSettings::apiKey();
    params["timestamp"] = ZVParamHelp::currentTimestamp();
}

void sign(ZVParams& params) {
    // A "sig" left from an earlier signing is removed first, because the canonical text takes
    // every key and would otherwise include the old signature.
    params.erase("sig");
    params["sig"] = OAuthUtil::signParamsWithKey(ZVServerSettings::signingSecret(), params);
}

}  // namespace

ZVParamsPtr ZVParamHelp::getParamForRequiredVariableDict(const ZVParams& required,
                                                         const ZVParams& optional, bool needSign) {
    auto params = std::make_shared<ZVParams>(required);
    // Null optional values are skipped here, so a null can reach the dictionary only through
    // `required`.
    for (const auto& [key, value] : optional)
        if (!value.isNull()) (*params)[key] = value;
    // "version" is looked up in `required` rather than in the merged dictionary, and a numeric
    // version passes through unchanged, so 2 signs as "2".
    auto version = required.find("version");
    addCommonParams(*params,
                    version != required.end() ? version->second : ZVParamValue(kDefaultVersion));
    if (needSign) sign(*params);
    return params;
}

void ZVParamHelp::addCommonParamsAndSign(ZVParams& params, const std::string& version) {
    addCommonParams(params, version);
    sign(params);
}

long long ZVParamHelp::currentTimestamp() {
    return foundation::nowMilliseconds();
}
