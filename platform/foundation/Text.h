#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Texts are UTF-8; where the system counts or cuts text it counts UTF-16 code
// units, as the platform does. A broken UTF-8 sequence reads as one U+FFFD;
// nothing here throws.

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);  // a lone surrogate becomes U+FFFD

std::size_t utf16Length(std::string_view text);

// A range of UTF-16 code units.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// The text between two UTF-16 positions, clamped to the text. A position that
// falls inside a surrogate pair moves to the pair's start, so a pair is never
// split: at the end it is left out, at the start it is taken whole.
std::string utf16Substring(std::string_view text, std::size_t location,
                           std::size_t length = std::string_view::npos);
// At most maxUnits units from the start, never ending inside a surrogate pair.
std::string utf16Prefix(std::string_view text, std::size_t maxUnits);

// Composed characters (extended grapheme clusters: an emoji with its
// modifiers and joiners, a letter with its combining marks).
std::vector<std::string> composedCharacters(std::string_view text);
std::size_t composedCharacterCount(std::string_view text);
// Calls visit with each composed character and its UTF-16 range, in order.
void enumerateComposedCharacters(
    std::string_view text,
    const std::function<void(std::string_view character, TextRange range)>& visit);
// The composed character holding the UTF-16 index; empty past the end.
TextRange rangeOfComposedCharacterSequence(std::string_view text, std::size_t utf16Index);
// At most maxUnits UTF-16 units from the start, cut only between composed characters.
std::string composedPrefix(std::string_view text, std::size_t maxUnits);

// Ordinal comparison by UTF-16 code unit (case-sensitive, no normalisation):
// negative, zero or positive. Unlike byte order, U+E000..U+FFFF sort after
// characters beyond U+FFFF.
int compareUtf16(std::string_view a, std::string_view b);
inline bool lessUtf16(std::string_view a, std::string_view b) {
    return compareUtf16(a, b) < 0;
}

// Trimming both ends: blanks (spaces and tabs, Unicode space separators
// included); blanks and line ends; or exactly the given ASCII characters.
std::string trimWhitespace(std::string_view text);
std::string trimWhitespaceAndNewlines(std::string_view text);
std::string trimCharacters(std::string_view text, std::string_view asciiCharacters);

std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Percent-escapes every UTF-8 byte except ASCII letters, digits, "-._~" and
// the characters in keep, with upper-case hex digits.
std::string percentEncode(std::string_view text, std::string_view keep = {});
// None for a "%" not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace foundation
