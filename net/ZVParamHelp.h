#pragma once

#include <string>

#include "net/ZVParams.h"

// Builds the signed parameter sets of the API: the operation's own values plus
// "clientType", "version", "apikey", "timestamp" and "sig".
class ZVParamHelp {
  public:
    // A new dictionary: the required values unchanged, then every optional
    // value that is not null (replacing a required one of the same key), then
    // the common keys; "version" is the required "version" or "1.0" (an
    // optional one never counts). With needSign, "sig" over all of it.
    static ZVParamsPtr getParamForRequiredVariableDict(const ZVParams& required,
                                                       const ZVParams& optional, bool needSign);

    // Sets "clientType" 1, "version", "apikey" and "timestamp" (now),
    // replacing entries of these keys, then "sig" over the whole dictionary.
    // The request-parameter classes build their sets with it.
    static void addCommonParamsAndSign(ZVParams& params, const std::string& version);

    // Client clock in whole milliseconds since 1970.
    static long long currentTimestamp();
};
