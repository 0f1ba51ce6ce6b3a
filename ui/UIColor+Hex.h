#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"

// Colours from hexadecimal texts, as every screen styles itself.

// A six-digit "rrggbb" (optionally after "#" or "0x", any case) with the
// given alpha; black for anything else.
gfx::Color colorWithHexColorString(const std::string& text, float alpha);

// "#" (optional) and 3, 4, 6 or 8 hex digits: RGB, ARGB, RRGGBB, AARRGGBB.
// None for the empty text; opaque white for other lengths.
std::optional<gfx::Color> colorWithHexString(const std::string& text);
// "#" (optional) and 3 or 6 hex digits with the given alpha; none for the
// empty text; opaque white for other lengths.
std::optional<gfx::Color> colorWithHexString(const std::string& text, double alpha);

gfx::Color colorWith8BitRed(std::int64_t red, std::int64_t green, std::int64_t blue,
                            double alpha = 1.0);
// "#abc" → "#aabbcc"; any other text unchanged.
std::string hexStringTransformFromThreeCharacters(const std::string& text);
// The hex number at the text's start (after blanks and an optional "0x");
// 0 without digits, the largest value on overflow.
std::uint32_t hexValueToUnsigned(const std::string& text);
