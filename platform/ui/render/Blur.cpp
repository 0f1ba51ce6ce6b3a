/*
 * Blurs a premultiplied pixel buffer in place by running three box passes, with widths from
 * boxSizes, that together approximate a Gaussian. Each pass blurs every row into a scratch buffer
 * and then every column back into the pixels, so the result ends in the caller's buffer. boxLine
 * handles one row or column with a running sum for each channel. It clamps indices at the ends, so
 * pixels beyond an edge repeat the edge pixel.
 */
#include "platform/ui/render/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

// Widths of three boxes whose repeated blur approximates the Gaussian.
std::array<int, 3> boxSizes(double sigma) {
    constexpr int n = 3;
    // The width one of n equal boxes would need for their combined variance, (w²−1)/12 each, to
    // match sigma². For sigma 2 this is √17 ≈ 4.12, so lower becomes 3 and upper 5.
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // An even width is stepped down so every width is odd and centres on a pixel, as radius =
    // (size−1)/2 in gaussianBlur assumes.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    // The number of boxes that take the lower width. For sigma 2, m = (48−27−36−9)/(−16) = 1.5,
    // which rounds to 2, giving sizes {3, 3, 5}.
    const int smaller = static_cast<int>(std::lround(m));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) sizes[i] = i < smaller ? lower : upper;
    return sizes;
}

// One box pass along a line of `count` words `step` apart, from src to dst.
void boxLine(const std::uint32_t* src, std::uint32_t* dst, int count, std::ptrdiff_t step,
             int radius) {
    if (radius <= 0) {
        for (int i = 0; i < count; ++i) dst[i * step] = src[i * step];
        return;
    }
    // Clamping the index makes samples past either end repeat the first or last pixel.
    auto at = [&](int i) { return src[std::clamp(i, 0, count - 1) * step]; };
    const int width = 2 * radius + 1;
    // The word's four 8-bit channels are summed separately.
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](std::uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<int>((p >> (8 * c)) & 0xFF);
    };
    // Primes the window centred on index 0, with edge pixels standing in for those before it.
    for (int i = -radius; i <= radius; ++i) add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= static_cast<std::uint32_t>((sum[c] + width / 2) / width) << (8 * c);
        dst[i * step] = out;
        // Slides the window one step by adding the entering pixel and removing the leaving one.
        add(at(i + radius + 1), 1);
        add(at(i - radius), -1);
    }
}

}  // namespace

void gaussianBlur(gfx::PixelBuffer& pixels, double sigma) {
    const int w = pixels.width, h = pixels.height;
    // The negated comparison also rejects NaN. A sigma of 0.2 or below leaves the pixels
    // untouched.
    if (w <= 0 || h <= 0 || !(sigma > 0.2) || !std::isfinite(sigma)) return;
    // The cap keeps box widths, and so the cost of each pass, bounded.
    sigma = std::min(sigma, 512.0);
    std::vector<std::uint32_t> scratch(pixels.pixels.size());
    std::uint32_t* data = pixels.pixels.data();
    for (int size : boxSizes(sigma)) {
        const int radius = (size - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxLine(data + static_cast<std::ptrdiff_t>(y) * w,
                    scratch.data() + static_cast<std::ptrdiff_t>(y) * w, w, 1, radius);
        // Columns are read from scratch with a stride of w and written back into data, so the next
        // box pass starts from data again.
        for (int x = 0; x < w; ++x) boxLine(scratch.data() + x, data + x, h, w, radius);
    }
}

}  // namespace ui
