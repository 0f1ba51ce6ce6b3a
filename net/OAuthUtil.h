#pragma once

#include <string>

#include "net/ZVParams.h"

// The request signature: HMAC-SHA1 over the canonical string of the
// parameters, in Base64.
class OAuthUtil {
  public:
    // Base64 of HMAC-SHA1(canonical string) under `key`: 28 characters.
    static std::string signParamsWithKey(const std::string& key, const ZVParams& params);

    // "k1=v1&k2=v2…" with keys in ZVParams order and values as "%@" prints
    // them, unescaped; empty for no parameters.
    static std::string genSortedParamsFromDictioniary(const ZVParams& params);

    // The 20 raw bytes of HMAC-SHA1 of `message` under `key`.
    static std::string HMACSHA1EncodedDataWithKey(const std::string& message,
                                                  const std::string& key);
};
