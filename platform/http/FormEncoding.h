#pragma once

#include <string>
#include <string_view>

#include "platform/http/Request.h"

namespace http {

// "k1=v1&k2=v2" with the keys ascending by UTF-16 code unit; keys and values
// percent-escaped as UTF-8, every byte but ASCII letters, digits and "-._~"
// (so ":/?&=;+!@#$()',*" and spaces travel escaped).
std::string formEncode(const Parameters& parameters);

// The escaping of one key or value, as above.
std::string percentEscape(std::string_view text);
// The key order, as above.
bool ordinalLess(std::string_view a, std::string_view b);

}  // namespace http
