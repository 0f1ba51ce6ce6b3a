/*
 * Reads the envelope fields of a reply through the platform Value wrapper and builds the failures
 * the request layer reports: the server's own, a wrapped transport failure, and an operation's
 * local one.
 */
#include "net/ZVReplyEnvelope.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace {

// data() returns a reference, so the answer for an absent member needs a static null that lives
// past the call.
const nlohmann::json kNull;

foundation::Value member(const nlohmann::json& reply, const char* key) {
    return foundation::Value(reply)[key];
}

}  // namespace

bool ZVReplyEnvelope::isSuccess(const nlohmann::json& reply) {
    auto status = member(reply, "status");
    // The status is compared as a double, so a floating 0 also counts as success.
    return status.isNumber() && status.doubleValue() == 0;
}

const nlohmann::json& ZVReplyEnvelope::data(const nlohmann::json& reply) {
    auto value = member(reply, "data");
    return value.exists() ? *value.json() : kNull;
}

foundation::Error ZVReplyEnvelope::serverError(const nlohmann::json& reply) {
    // Tagging with kServerErrorDomain is what isServerError tests to pick out server failures.
    return foundation::Error(member(reply, "message").stringValue(),
                             member(reply, "status").intValue(), kServerErrorDomain);
}

foundation::Error ZVReplyEnvelope::transportError(const foundation::Error& error) {
    // A transport code of -1001 gives "网络请求错误(-1001)".
    return foundation::Error("网络请求错误(" + std::to_string(error.code) + ")", error.code,
                             error.domain, error.httpStatus);
}

foundation::Error ZVReplyEnvelope::localError(std::string text, long code) {
    return foundation::Error(std::move(text), code);
}
