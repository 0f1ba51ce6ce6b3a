/*
 * Parses hexadecimal colour texts. hexValueToUnsigned reads the numbers, three-digit forms are
 * widened to six, and colorWith8BitRed turns 0–255 channels into a colour through channel. The
 * one-argument colorWithHexString splits off an alpha prefix and then calls the two-argument one.
 */
#include "ui/UIColor+Hex.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Components divide in single precision, as the colour constructors do.
double channel(std::uint64_t value) {
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

std::uint32_t hexValueToUnsigned(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped only when a digit follows it. So "0x" alone parses as 0, stopping at
    // the x, and "0x1G" gives 1.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + hexDigit(text[i]);
        // This is checked after every digit, so the clamp holds for text of any length.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

gfx::Color colorWithHexColorString(const std::string& text, float alpha) {
    // Five characters or fewer can never strip down to six digits.
    if (text.size() <= 5) return gfx::Color::black();
    std::string s = text;
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s.starts_with("0x"))
        s.erase(0, 2);
    else if (s.starts_with("#"))
        s.erase(0, 1);
    if (s.size() != 6) return gfx::Color::black();
    // Example: "#FF8000" lowercases to "ff8000", giving channels 255, 128 and 0, that is 1.0,
    // about 0.502 and 0.
    return gfx::Color::rgba(channel(hexValueToUnsigned(s.substr(0, 2))),
                            channel(hexValueToUnsigned(s.substr(2, 2))),
                            channel(hexValueToUnsigned(s.substr(4, 2))), alpha);
}

std::string hexStringTransformFromThreeCharacters(const std::string& text) {
    // The length counts the "#", so only texts like "#abc" are widened.
    if (text.size() != 4) return text;
    return {'#', text[1], text[1], text[2], text[2], text[3], text[3]};
}

gfx::Color colorWith8BitRed(std::int64_t red, std::int64_t green, std::int64_t blue, double alpha) {
    return gfx::Color::rgba(channel(red), channel(green), channel(blue), alpha);
}

std::optional<gfx::Color> colorWithHexString(const std::string& text, double alpha) {
    if (text.empty()) return std::nullopt;
    std::string s = text.front() == '#' ? text : "#" + text;
    // The alpha argument is ignored on this path.
    if (s.size() != 7 && s.size() != 4) return colorWith8BitRed(255, 255, 255, 1.0);
    s = hexStringTransformFromThreeCharacters(s);
    return colorWith8BitRed(hexValueToUnsigned("0x" + s.substr(1, 2)),
                            hexValueToUnsigned("0x" + s.substr(3, 2)),
                            hexValueToUnsigned("0x" + s.substr(5, 2)), alpha);
}

std::optional<gfx::Color> colorWithHexString(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const std::string s = text.front() == '#' ? text : "#" + text;
    if (s.size() == 5 || s.size() == 9) {
        std::string alphaPart = s.size() == 5 ? std::string(2, s[1]) : s.substr(1, 2);
        const std::string colorPart = "#" + s.substr(s.size() == 5 ? 2 : 3);
        // Example: "#8abc" doubles its first digit into alpha "88" (136/255, about 0.53) and
        // colours "#abc". "#80ff0000" takes alpha 128/255 and colours "#ff0000".
        return colorWithHexString(colorPart, hexValueToUnsigned(alphaPart) / 255.0);
    }
    return colorWithHexString(s, 1.0);
}
