/*
 * Reads a price style map. Merging writes each override key over a copy of the defaults. The
 * readers return the stored number, text or colour for a key. They fall back to 0, to empty text,
 * or to the colour parsed from empty text when the key is absent or holds the other kind of value.
 */
#include "paid/ZVPriceStyle.h"

#include "ui/UIColor+Hex.h"

ZVPriceStyle mergePriceStyle(ZVPriceStyle defaults, const ZVPriceStyle& overrides) {
    for (const auto& [key, value] : overrides) defaults[key] = value;
    return defaults;
}

double priceStyleNumber(const ZVPriceStyle& style, int key) {
    const auto it = style.find(key);
    if (it == style.end()) return 0;
    if (const auto* i = std::get_if<long long>(&it->second)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    return 0;
}

std::string priceStyleText(const ZVPriceStyle& style, int key) {
    const auto it = style.find(key);
    if (it == style.end()) return {};
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return {};
}

gfx::Color priceStyleColor(const ZVPriceStyle& style, int key, float alpha) {
    return colorWithHexColorString(priceStyleText(style, key), alpha);
}
