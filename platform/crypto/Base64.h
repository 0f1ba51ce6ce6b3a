#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// Standard Base64 (RFC 4648: "+" and "/", "=" padding), no line breaks.
std::string base64Encode(std::string_view bytes);

// Strict decoding: none for a length that is not a multiple of four, any
// character outside the alphabet (white space included), or padding anywhere
// but at the end. Unused low bits of the last symbol are ignored.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace crypto
