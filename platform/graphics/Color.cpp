/*
 * Parses a colour from hex text: blanks anywhere are removed, one "#" or "0x" prefix is stripped,
 * and exactly 6 or 8 hex digits must remain; six give an opaque colour through fromRGB, eight give
 * red, green, blue and then alpha.
 */
#include "platform/graphics/Color.h"

#include <cctype>

namespace gfx {

std::optional<Color> Color::fromHex(const std::string& text) {
    std::string hex;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch))) hex.push_back(ch);
    // Only one prefix is removed, so "#0xFF0000" keeps "0x" and fails on the 'x'.
    if (!hex.empty() && hex[0] == '#')
        hex.erase(0, 1);
    else if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
        hex.erase(0, 2);
    // Short forms such as "#FFF" are rejected.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    unsigned long v = 0;
    for (char ch : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
        v = v * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(ch))
                                                    ? ch - '0'
                                                    : std::tolower(static_cast<unsigned char>(ch)) -
                                                          'a' + 10);
    }
    if (hex.size() == 6) return fromRGB(static_cast<unsigned>(v));
    // "#FF000080" gives r 1, g 0, b 0 and alpha 128/255, about 0.502.
    return Color{((v >> 24) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                 (v & 0xFF) / 255.0};
}

}  // namespace gfx
