/*
 * Rebuilds and checks request signatures for the fixture server, taking parameters from the query
 * of a GET and from the form otherwise.
 */
#include "tests/support/SignatureCheck.h"

#include <map>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"

namespace zvtest {

namespace {

const std::map<std::string, std::string>& parametersOf(const FixtureRequest& request) {
    return request.method == "GET" ? request.queryItems : request.form;
}

}  // namespace

std::string canonicalParameters(const FixtureRequest& request) {
    // Keys are ASCII in every request of the API, so byte order is the
    // server's ordinal order.
    std::string out;
    // std::map yields keys in ascending order and values go in unencoded: form {b=2, a=1, sig=x}
    // gives "a=1&b=2", and no parameters give an empty string.
    for (const auto& [key, value] : parametersOf(request)) {
        if (key == "sig") continue;
        if (!out.empty()) out += '&';
        out += key + "=" + value;
    }
    return out;
}

bool hasValidSignature(const FixtureRequest& request, const std::string& secret) {
    const auto& params = parametersOf(request);
    auto sig = params.find("sig");
    // Without sig the request fails; otherwise sig must equal the Base64 HMAC-SHA1 of the
    // canonical string byte for byte.
    if (sig == params.end()) return false;
    return sig->second ==
           crypto::base64Encode(crypto::hmacSha1(secret, canonicalParameters(request)));
}

FixtureServer::Handler requireSignature(std::string secret, FixtureReply reply) {
    return [secret = std::move(secret), reply = std::move(reply)](const FixtureRequest& request) {
        if (hasValidSignature(request, secret)) return reply;
        return FixtureReply::json(R"({"status": 4001, "message": "签名错误"})");
    };
}

}  // namespace zvtest
