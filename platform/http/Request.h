#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"

namespace http {

enum class Method { Get, Post, Put };

// Form parameters, key to text value. They are sent in ordinal (UTF-16 code
// unit) order of the keys, whatever order the container keeps.
using Parameters = std::map<std::string, std::string>;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Bytes done and bytes expected (-1 while unknown).
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

struct Request {
    Method method = Method::Get;
    std::string url;
    // Form-encoded: in the query for GET, in the body for POST and PUT. No
    // parameters means no query and no body.
    Parameters parameters;
    // A raw body for POST and PUT instead of the parameters (an upload).
    std::optional<std::string> body;
    std::string contentType;  // of the raw body
    Headers headers;          // added to (and replacing) the client's own
    // The request fails with a time-out when it stays this long without
    // progress (connecting, sending or receiving). None: the client's.
    std::optional<double> timeout;
    // Upper bound for establishing the connection. None: the client's.
    std::optional<double> connectTimeout;
    Progress uploadProgress;
    Progress downloadProgress;
};

struct Response {
    int status = 0;
    Headers headers;
    std::string body;  // empty for downloads into a file

    // First header of that name, compared case-insensitively; empty if none.
    std::string header(std::string_view name) const;
    // The content type's media type in lower case, without parameters.
    std::string mimeType() const;
};

// What a raw transfer ends with: a response, or a transport error (with the
// status in the error where one arrived). A raw transfer judges no status.
struct Result {
    Response response;
    std::optional<foundation::Error> error;
    bool ok() const { return !error.has_value(); }
};

}  // namespace http
