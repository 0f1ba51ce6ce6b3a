#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The system-wide emptiness test for values from replies and records: none,
// the null value and the empty text are empty; anything else is not.
bool isNull(const std::optional<std::string>& text);
bool isNull(const nlohmann::json& value);

// The text without emoji: keeps only printable Latin, Latin-1, general
// punctuation, CJK, compatibility, small-form and full-width characters, CR
// and LF. Works on whole characters, so no surrogate pair is ever split.
std::string disableEmoji(const std::string& text);

// Whether any composed character sequence (grapheme) of the text is emoji.
bool isContainsEmoji(const std::string& text);
