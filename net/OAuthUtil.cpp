/*
 * Signs a parameter dictionary: its entries are joined in the map's key order into one text, which
 * is hashed with HMAC-SHA1 under the key and then Base64-encoded.
 */
#include "net/OAuthUtil.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"

std::string OAuthUtil::signParamsWithKey(const std::string& key, const ZVParams& params) {
    return crypto::base64Encode(
        HMACSHA1EncodedDataWithKey(genSortedParamsFromDictioniary(params), key));
}

std::string OAuthUtil::genSortedParamsFromDictioniary(const ZVParams& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        if (!out.empty()) out += '&';
        out += key;
        out += '=';
        // Values go in as description() prints them, so true signs as "1" and an integer 7 as "7".
        out += value.description();
    }
    return out;
}

std::string OAuthUtil::HMACSHA1EncodedDataWithKey(const std::string& message,
                                                  const std::string& key) {
    return crypto::hmacSha1(key, message);
}
