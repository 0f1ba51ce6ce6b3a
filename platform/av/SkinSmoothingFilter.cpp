#include "platform/av/SkinSmoothingFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/av/detail/RowBands.h"

namespace av {

namespace {

constexpr int kTaps = 2 * SkinSmoothingFilter::kRadius + 1;

// Weight of a neighbour by its distance and its brightness difference, in
// 1/4096: the product of the two Gaussians.
struct Weights {
    std::array<std::array<std::uint16_t, 256>, kTaps> table{};
    Weights() {
        for (int k = 0; k < kTaps; ++k) {
            const double d = k - SkinSmoothingFilter::kRadius;
            const double spatial = std::exp(
                -d * d /
                (2 * SkinSmoothingFilter::kSpatialSigma * SkinSmoothingFilter::kSpatialSigma));
            for (int diff = 0; diff < 256; ++diff) {
                const double range = std::exp(
                    -double(diff) * diff /
                    (2 * SkinSmoothingFilter::kRangeSigma * SkinSmoothingFilter::kRangeSigma));
                table[size_t(k)][size_t(diff)] = std::uint16_t(std::lround(4096 * spatial * range));
            }
        }
    }
};

const Weights& weights() {
    static const Weights w;
    return w;
}

inline int luma(std::uint32_t p) {
    return int(((p >> 16 & 0xFF) * 77 + (p >> 8 & 0xFF) * 150 + (p & 0xFF) * 29) >> 8);
}

// Sums the weighted neighbours of one pixel; `at(j)` gives the index of
// neighbour j (-r…r, already cut to the picture) in `in` and `y`.
template <typename At>
inline std::uint32_t smoothPixel(const std::uint32_t* in, const std::uint8_t* y, int centre, int lo,
                                 int hi, At at) {
    const auto& table = weights().table;
    constexpr int r = SkinSmoothingFilter::kRadius;
    std::uint32_t sr = 0, sg = 0, sb = 0, sw = 0;
    for (int j = lo; j <= hi; ++j) {
        const long i = at(j);
        const std::uint32_t w = table[size_t(j + r)][size_t(std::abs(y[i] - centre))];
        const std::uint32_t p = in[i];
        sr += w * (p >> 16 & 0xFF);
        sg += w * (p >> 8 & 0xFF);
        sb += w * (p & 0xFF);
        sw += w;
    }
    const std::uint32_t half = sw / 2;
    return 0xFF000000u | ((sr + half) / sw) << 16 | ((sg + half) / sw) << 8 | ((sb + half) / sw);
}

// The brightness of the original guides both passes, so edges found once stay put.
void smoothAcross(const std::uint32_t* in, const std::uint8_t* y, std::uint32_t* out, int w,
                  int row) {
    constexpr int r = SkinSmoothingFilter::kRadius;
    const long base = long(row) * w;
    for (int x = 0; x < w; ++x) {
        out[base + x] = smoothPixel(in, y, y[base + x], std::max(-r, -x), std::min(r, w - 1 - x),
                                    [&](int j) { return base + x + j; });
    }
}

// Down the columns, a row at a time so the reads run along rows.
void smoothDown(const std::uint32_t* in, const std::uint8_t* y, std::uint32_t* out, int w, int h,
                int row) {
    constexpr int r = SkinSmoothingFilter::kRadius;
    const int lo = std::max(-r, -row), hi = std::min(r, h - 1 - row);
    const long base = long(row) * w;
    for (int x = 0; x < w; ++x) {
        out[base + x] =
            smoothPixel(in, y, y[base + x], lo, hi, [&](int j) { return base + long(j) * w + x; });
    }
}

}  // namespace

void SkinSmoothingFilter::setAmount(float amount) {
    amount_ = std::clamp(amount, 0.0f, 1.0f);
}

std::shared_ptr<const gfx::PixelBuffer> SkinSmoothingFilter::filtered(
    const std::shared_ptr<const gfx::PixelBuffer>& frame) {
    const float amount = amount_;
    if (amount <= 0 || !frame || frame->width < 2 || frame->height < 2) return frame;
    const int w = frame->width, h = frame->height;
    const std::uint32_t* in = frame->pixels.data();
    std::vector<std::uint8_t> y(size_t(w) * h);
    std::vector<std::uint32_t> across(size_t(w) * h);
    auto out = std::make_shared<gfx::PixelBuffer>(w, h);
    detail::forEachRowBand(h, [&](int begin, int end) {
        for (long i = long(begin) * w; i < long(end) * w; ++i)
            y[size_t(i)] = std::uint8_t(luma(in[i]));
        for (int row = begin; row < end; ++row) smoothAcross(in, y.data(), across.data(), w, row);
    });
    detail::forEachRowBand(h, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            smoothDown(across.data(), y.data(), out->pixels.data(), w, h, row);
    });
    const int mix = int(std::lround(amount * 256));
    if (mix < 256) {
        detail::forEachRowBand(h, [&](int begin, int end) {
            for (long i = long(begin) * w; i < long(end) * w; ++i) {
                const std::uint32_t a = in[i], b = out->pixels[size_t(i)];
                auto blend = [&](int shift) {
                    const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
                    return std::uint32_t(ca + (((cb - ca) * mix + 128) >> 8)) << shift;
                };
                out->pixels[size_t(i)] = 0xFF000000u | blend(16) | blend(8) | blend(0);
            }
        });
    }
    return out;
}

}  // namespace av
