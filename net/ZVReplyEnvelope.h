#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "platform/foundation/Error.h"

// The server's reply: a JSON object with "status" (0 = success), "message"
// (the text for the user) and "data" (the payload). A reply of any other shape
// reads as having none of the three.
class ZVReplyEnvelope {
  public:
    // The domain of server failures, which alone may say the sign-in ended.
    static constexpr const char* kServerErrorDomain = "server";

    // Only a number equal to 0 is success: a missing or null status and the
    // text "0" are not.
    static bool isSuccess(const nlohmann::json& reply);
    // "data", or JSON null when absent.
    static const nlohmann::json& data(const nlohmann::json& reply);
    // The server failure: text "message" (empty when absent), code "status"
    // read as a 32-bit integer (a numeric text gives its number, absent 0).
    static foundation::Error serverError(const nlohmann::json& reply);

    static bool isServerError(const foundation::Error& error) {
        return error.domain == kServerErrorDomain;
    }

    // "网络请求错误(%ld)" with the transport error's code; it keeps the
    // transport domain and HTTP status.
    static foundation::Error transportError(const foundation::Error& error);
    // An operation's own failure: its sentence and code -1.
    static foundation::Error localError(std::string text, long code = -1);
};
