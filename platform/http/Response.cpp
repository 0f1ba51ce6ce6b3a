/*
 * Answers header queries on a Response, ignoring case, and derives its media type.
 */
#include <strings.h>

#include "platform/foundation/Text.h"
#include "platform/http/Request.h"

namespace http {

std::string Response::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

std::string Response::mimeType() const {
    const std::string type = header("Content-Type");
    // Example: "Text/HTML; charset=utf-8" gives "text/html"; without a ';' the whole value is
    // kept.
    return foundation::lowercased(foundation::trimWhitespace(type.substr(0, type.find(';'))));
}

}  // namespace http
