/*
 * decode converts UTF-8 to UTF-16 and records each unit's starting byte, so positions counted in
 * units can be cut back out of the original bytes by slice. Composed-character functions ask ICU's
 * character break iterator for unit boundaries over that UTF-16 copy. Trimming walks the UTF-8
 * bytes inward from both ends, and case mapping converts to UTF-16, calls ICU and converts back.
 * Percent coding works byte by byte. Nothing is kept between calls.
 */
#include "platform/foundation/Text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace foundation {

namespace {

// The text as UTF-16 with, for every unit, the byte where its code point
// starts (and the text's size after the last unit).
struct Decoded {
    std::u16string units;
    std::vector<std::size_t> byteAt;
};

// Each code point adds one unit, or two beyond U+FFFF, and byteAt gets one entry per unit, with
// both halves of a pair sharing one offset. For "a😀", units are [a, lead, trail] and byteAt is [0,
// 1, 1, 5].
Decoded decode(std::string_view text) {
    Decoded d;
    d.units.reserve(text.size());
    d.byteAt.reserve(text.size() + 1);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT gives a negative value for a malformed sequence after moving i past it, so each
        // broken run becomes one unit whose byteAt points at the broken bytes.
        if (c < 0) c = 0xFFFD;
        if (c >= 0x10000) {
            d.units.push_back(static_cast<char16_t>(U16_LEAD(c)));
            d.units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
            d.byteAt.push_back(static_cast<std::size_t>(start));
        } else {
            d.units.push_back(static_cast<char16_t>(c));
        }
        d.byteAt.push_back(static_cast<std::size_t>(start));
    }
    d.byteAt.push_back(text.size());
    return d;
}

// Moves a unit index that points at the second half of a pair back to its first.
std::size_t toPairStart(const std::u16string& units, std::size_t index) {
    if (index > 0 && index < units.size() && U16_IS_TRAIL(units[index]) &&
        U16_IS_LEAD(units[index - 1]))
        return index - 1;
    return index;
}

// Because both halves of a pair share one offset, a to index at a trail unit ends the slice before
// the whole pair.
std::string_view slice(std::string_view text, const Decoded& d, std::size_t from, std::size_t to) {
    return text.substr(d.byteAt[from], d.byteAt[to] - d.byteAt[from]);
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// Composed-character boundaries in UTF-16 units, 0 and the end included.
std::vector<std::size_t> characterBoundaries(const std::u16string& units) {
    std::vector<std::size_t> bounds{0};
    if (units.empty()) return bounds;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> it(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(units.data()),
                  static_cast<int32_t>(units.size()), &status));
    if (U_FAILURE(status) || !it) {
        // Without ICU's data every code point stands alone.
        for (std::size_t i = 1; i <= units.size(); ++i)
            if (i == units.size() || !U16_IS_TRAIL(units[i])) bounds.push_back(i);
        return bounds;
    }
    // ubrk_next starts after position 0, which bounds already holds, and its last boundary is the
    // text's end.
    for (int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get()))
        bounds.push_back(static_cast<std::size_t>(b));
    return bounds;
}

bool isBlank(UChar32 c) {
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

bool isBlankOrNewline(UChar32 c) {
    return isBlank(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template <class Pred>
std::string trimIf(std::string_view text, Pred drop) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        // A malformed sequence ends the scan, so broken bytes at either end are kept.
        if (c < 0 || !drop(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(s, start, prev, c);
        if (c < 0 || !drop(c)) break;
        end = prev;
    }
    return std::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

template <class Convert>
std::string changeCase(std::string_view text, Convert convert) {
    const std::u16string in = toUtf16(text);
    // ICU reports overflow together with the length it needs, so the second attempt is sized
    // exactly. A further overflow, or any other failure, returns the text unchanged.
    std::u16string out(in.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n =
            convert(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), "",
                    &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<std::size_t>(n));
        return toUtf8(out);
    }
    return std::string(text);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    return decode(utf8).units;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    // One unit yields at most three UTF-8 bytes, and a pair's two units yield four, so three per
    // unit is enough.
    out.reserve(utf16.size() * 3);
    const auto length = static_cast<int32_t>(utf16.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(utf16.data(), i, length, c);
        // U16_NEXT joins a lead and a trail but returns an unpaired surrogate as itself, which
        // UTF-8 cannot encode.
        if (U_IS_SURROGATE(c)) c = 0xFFFD;
        uint8_t buf[4];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buf, n, 4, c, error);
        (void)error;  // c is a scalar value here: it always fits
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    return out;
}

std::size_t utf16Length(std::string_view text) {
    return decode(text).units.size();
}

std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length) {
    const Decoded d = decode(text);
    const std::size_t n = d.units.size();
    const std::size_t from = toPairStart(d.units, std::min(location, n));
    // Comparing length with the units left after location avoids computing location + length when
    // length is npos. In "a😀b" (4 units), location 2 moves back to 1, so the emoji is taken whole.
    // Location 0 with length 2 ends at 2, which moves back to 1 and gives "a".
    const std::size_t to =
        toPairStart(d.units, length >= n - std::min(location, n) ? n : location + length);
    if (to <= from) return {};
    return std::string(slice(text, d, from, to));
}

std::string utf16Prefix(std::string_view text, std::size_t maxUnits) {
    return utf16Substring(text, 0, maxUnits);
}

void enumerateComposedCharacters(
    std::string_view text,
    const std::function<void(std::string_view character, TextRange range)>& visit) {
    const Decoded d = decode(text);
    const auto bounds = characterBoundaries(d.units);
    // The view passed to visit points into text and lasts only as long as text does.
    for (std::size_t i = 1; i < bounds.size(); ++i)
        visit(slice(text, d, bounds[i - 1], bounds[i]),
              TextRange{bounds[i - 1], bounds[i] - bounds[i - 1]});
}

std::vector<std::string> composedCharacters(std::string_view text) {
    std::vector<std::string> out;
    enumerateComposedCharacters(text, [&](std::string_view c, TextRange) { out.emplace_back(c); });
    return out;
}

std::size_t composedCharacterCount(std::string_view text) {
    return characterBoundaries(decode(text).units).size() - 1;
}

TextRange rangeOfComposedCharacterSequence(std::string_view text, std::size_t utf16Index) {
    const Decoded d = decode(text);
    // Below the end, the boundary list's last element exceeds utf16Index, so upper_bound finds an
    // element and the one before it is the character's start.
    if (utf16Index >= d.units.size()) return TextRange{d.units.size(), 0};
    const auto bounds = characterBoundaries(d.units);
    auto next = std::upper_bound(bounds.begin(), bounds.end(), utf16Index);
    return TextRange{*(next - 1), *next - *(next - 1)};
}

std::string composedPrefix(std::string_view text, std::size_t maxUnits) {
    const Decoded d = decode(text);
    const auto bounds = characterBoundaries(d.units);
    // The cut is the last boundary not above maxUnits; bounds[0] is 0, so one always exists. An
    // "e" followed by a combining accent is two units in one character, so maxUnits 1 gives an
    // empty string.
    auto after = std::upper_bound(bounds.begin(), bounds.end(), maxUnits);
    return std::string(slice(text, d, 0, *(after - 1)));
}

int compareUtf16(std::string_view a, std::string_view b) {
    const std::u16string ua = toUtf16(a);
    const std::u16string ub = toUtf16(b);
    // Both sides are converted first, so a broken UTF-8 sequence compares as U+FFFD.
    const int c = ua.compare(ub);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string trimWhitespace(std::string_view text) {
    return trimIf(text, isBlank);
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
    return trimIf(text, isBlankOrNewline);
}

std::string trimCharacters(std::string_view text, std::string_view asciiCharacters) {
    return trimIf(text, [&](UChar32 c) {
        // Only ASCII code points can match, so a non-ASCII character ends the trim even if its
        // bytes appear in asciiCharacters.
        return c < 0x80 && asciiCharacters.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::string lowercased(std::string_view text) {
    return changeCase(text, u_strToLower);
}

std::string uppercased(std::string_view text) {
    return changeCase(text, u_strToUpper);
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        // Bytes from 0x80 up are escaped even when keep lists them. A space gives "%20", and "/"
        // is kept only when keep holds it.
        if (unreserved || (c < 0x80 && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // "%4" at the end of the text has no second digit; "%zz" fails the hex check below.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The decoded bytes are not checked as UTF-8, and "+" passes through unchanged.
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return out;
}

}  // namespace foundation
