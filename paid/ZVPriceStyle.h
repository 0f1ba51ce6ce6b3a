#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/graphics/Color.h"

// The style of a price view: integer keys to a number or a hex colour text, as each view's
// header lists them. A caller passes only the keys it changes; they are merged over the view's
// defaults, so a missing key always has a value.
using ZVPriceStyleValue = std::variant<long long, double, std::string>;
using ZVPriceStyle = std::map<int, ZVPriceStyleValue>;

// `overrides` written over `defaults`.
ZVPriceStyle mergePriceStyle(ZVPriceStyle defaults, const ZVPriceStyle& overrides);
// The key's number (0 when absent or a text).
double priceStyleNumber(const ZVPriceStyle& style, int key);
// The key's text (empty when absent or a number).
std::string priceStyleText(const ZVPriceStyle& style, int key);
// The key's hex colour with the alpha (black when absent, as a malformed hex text reads).
gfx::Color priceStyleColor(const ZVPriceStyle& style, int key, float alpha = 1);
