#pragma once

// Private to the graphics folder: JPEG and PNG to and from pixel buffers.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace gfx::internal {

struct Decoded {
    PixelBuffer pixels;
    ImageOrientation orientation = ImageOrientation::Up;
};

// With largeEnough, a JPEG is decoded at the smallest m/8 (m = 1 … 7) of its
// size that the check accepts (else in full); other formats always in full.
using SizeCheck = std::function<bool(int width, int height)>;
std::optional<Decoded> decodeImage(const std::uint8_t* data, std::size_t size,
                                   const SizeCheck& largeEnough = {});
std::optional<std::vector<std::uint8_t>> encodeJpeg(const PixelBuffer& pixels, double quality,
                                                    ImageOrientation orientation);
std::optional<std::vector<std::uint8_t>> encodePng(const PixelBuffer& pixels);

inline std::uint32_t packPremultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
    auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
    return (a << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
}

// Straight (unpremultiplied) r, g, b, a bytes of a pixel word.
inline void unpack(std::uint32_t p, std::uint8_t out[4]) {
    unsigned a = p >> 24;
    auto up = [a](unsigned c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
    out[0] = static_cast<std::uint8_t>(up((p >> 16) & 0xFF));
    out[1] = static_cast<std::uint8_t>(up((p >> 8) & 0xFF));
    out[2] = static_cast<std::uint8_t>(up(p & 0xFF));
    out[3] = static_cast<std::uint8_t>(a);
}

}  // namespace gfx::internal
