#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string_view>

namespace foundation {

// Deeper than any document the app reads; copying or comparing a value
// recurses once per level, so text from outside is refused beyond it.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Text from outside (server replies, real-time payloads) parsed without
// exceptions: a discarded value when it is not JSON or nests arrays and
// objects deeper than maxDepth.
nlohmann::json parseJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

}  // namespace foundation
