/*
 * Scales each colour channel of a frame by its own factor through per-channel lookup tables,
 * writing a new buffer band by band and keeping alpha.
 */
#include "platform/av/ChannelMultiplierFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/av/detail/RowBands.h"

namespace av {

ChannelMultiplierFilter::ChannelMultiplierFilter(float red, float green, float blue)
    : red_(std::max(0.0f, red)), green_(std::max(0.0f, green)), blue_(std::max(0.0f, blue)) {}

std::shared_ptr<const gfx::PixelBuffer> ChannelMultiplierFilter::filtered(
    const std::shared_ptr<const gfx::PixelBuffer>& frame) {
    // Factors are read once, so a setter called mid-frame cannot mix old and new values in one
    // frame.
    const float factors[3] = {red_, green_, blue_};
    // A null frame or all-one factors returns the input itself, uncopied.
    if (!frame || (factors[0] == 1 && factors[1] == 1 && factors[2] == 1)) return frame;
    // One table per channel, already shifted into place.
    std::array<std::array<std::uint32_t, 256>, 3> table;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            table[size_t(c)][size_t(v)] =
                std::uint32_t(std::min(255L, std::lround(v * double(factors[c])))) << (16 - 8 * c);
    auto out = std::make_shared<gfx::PixelBuffer>(frame->width, frame->height);
    const std::uint32_t* in = frame->pixels.data();
    std::uint32_t* o = out->pixels.data();
    const long w = frame->width;
    detail::forEachRowBand(frame->height, [&](int begin, int end) {
        for (long i = begin * w; i < end * w; ++i) {
            const std::uint32_t p = in[i];
            o[i] = (p & 0xFF000000u) | table[0][p >> 16 & 0xFF] | table[1][p >> 8 & 0xFF] |
                   table[2][p & 0xFF];
        }
    });
    return out;
}

}  // namespace av
