#pragma once

#include <string>

#include "platform/http/Request.h"

namespace http {

// "k1=v1&k2=v2" with the keys ascending by UTF-16 code unit; keys and values
// percent-escaped as UTF-8, every byte but ASCII letters, digits and "-._~"
// (so ":/?&=;+!@#$()',*" and spaces travel escaped).
std::string formEncode(const Parameters& parameters);

}  // namespace http
