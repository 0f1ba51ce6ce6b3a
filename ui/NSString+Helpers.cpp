/*
 * Emptiness tests defer to the platform's null-or-empty check. disableEmoji deletes every
 * character outside a fixed set of kept ranges with one regex built on first use. isContainsEmoji
 * walks the text by composed characters, converts each to UTF-16 and tests its first one or two
 * units: a surrogate pair in one code-point block, a base followed by one of two marks, or a first
 * unit in the table below.
 */
#include "ui/NSString+Helpers.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

bool isNull(const std::optional<std::string>& text) {
    return foundation::isNullOrEmpty(text);
}

bool isNull(const nlohmann::json& value) {
    return foundation::isNullOrEmpty(foundation::Value(value));
}

namespace {

using Range = std::pair<char16_t, char16_t>;

// First units that make a sequence emoji on their own.
constexpr Range kEmojiFirstUnits[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122},
    {0x2139, 0x2139}, {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x23E9, 0x23EC},
    {0x23F3, 0x23F3}, {0x24C2, 0x24C2}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x2600, 0x2601},
    {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x261D, 0x261D}, {0x263A, 0x263A},
    {0x2648, 0x2653}, {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2666, 0x2666}, {0x2668, 0x2668},
    {0x267B, 0x267B}, {0x267F, 0x267F}, {0x26A0, 0x26A1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C4},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702}, {0x2708, 0x270C}, {0x270F, 0x270F},
    {0x2712, 0x2712}, {0x2716, 0x2716}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744},
    {0x2747, 0x2747}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757},
    {0x2764, 0x2764}, {0x2795, 0x2796}, {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x2934, 0x2935},
    {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030},
    {0x303D, 0x303D}, {0x3297, 0x3299},
};

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

// Reads seq[0] unconditionally, so callers must pass at least one unit; isContainsEmoji skips
// empty characters for this reason.
bool sequenceIsEmoji(const char16_t* seq, std::size_t length) {
    const char16_t u = seq[0];
    if (length >= 2) {
        const char16_t v = seq[1];
        if (isHighSurrogate(u)) {
            // Decodes the pair into a code point, e.g. u 0xD83D and v 0xDE00 give 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600, which lies in the range and counts as emoji.
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00);
            if (cp >= 0x1D000 && cp <= 0x1F77F) return true;
        } else if (v == 0xFE0F || v == 0x20E3) {
            return true;
        }
    }
    // A high surrogate whose code point falls outside the range also ends up here and never
    // matches, since every table range lies below the surrogate block.
    return std::any_of(std::begin(kEmojiFirstUnits), std::end(kEmojiFirstUnits),
                       [u](const Range& r) { return u >= r.first && u <= r.second; });
}

}  // namespace

std::string disableEmoji(const std::string& text) {
    // Case-insensitive, as the platform's filter: the case variants of the
    // kept letters (the Kelvin sign, the long s) survive too.
    static const auto filter = foundation::Regex::make(
        "[^\\u0020-\\u007E\\u00A0-\\u00BE\\u2E80-\\uA4CF\\uF900-\\uFAFF\\uFE30-\\uFE4F"
        "\\uFF00-\\uFFEF\\u0080-\\u009F\\u2000-\\u201f\\r\\n]",
        foundation::Regex::CaseInsensitive);
    // If the pattern fails to compile, the text is returned unchanged instead of emptied.
    return filter ? filter->replaceAll(text, "") : text;
}

bool isContainsEmoji(const std::string& text) {
    bool found = false;
    foundation::enumerateComposedCharacters(
        text, [&](std::string_view character, foundation::TextRange) {
            // Once one emoji is found, the remaining characters are still enumerated but no longer
            // converted or tested.
            if (!found) {
                const std::u16string units = foundation::toUtf16(character);
                found = !units.empty() && sequenceIsEmoji(units.data(), units.size());
            }
        });
    return found;
}
