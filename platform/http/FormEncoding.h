#pragma once

#include <string>
#include <string_view>

#include "platform/http/Request.h"

namespace http {

// Percent-escapes UTF-8 text for a form or query: every byte but ASCII
// letters, digits and "-._~" becomes %XX (upper-case hex), so ":/?&=;+!@#$()',*"
// and spaces travel escaped.
std::string percentEscape(std::string_view text);

// "k1=v1&k2=v2", keys ascending by UTF-16 code unit, both sides escaped.
std::string formEncode(const Parameters& parameters);

// Orders texts as the platform's plain comparison does: by UTF-16 code unit.
bool ordinalLess(std::string_view a, std::string_view b);

}  // namespace http
