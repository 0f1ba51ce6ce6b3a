/*
 * Smooths a frame with two separable bilateral passes: the first filters each row horizontally
 * into float planes kept in the scratch, and the second filters those planes vertically and blends
 * the result into the original pixels by the amount. Each tap's weight is a precomputed distance
 * weight times a brightness weight taken from luma. The second pass compares against the luma
 * stored by the first pass, which is the original's. Each row band builds its own padded row and
 * sums, so bands share only the scratch planes, and they write disjoint rows of those. The scratch
 * mutex is held for the whole call.
 */
#include "platform/av/SkinSmoothingFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/av/detail/RowBands.h"

namespace av {

namespace {

constexpr int kR = SkinSmoothingFilter::kRadius;
// With kRadius 3 each pass has 7 taps, at offsets -3 to +3 from the pixel.
constexpr int kTaps = 2 * kR + 1;

// Distance weights of the taps.
const std::array<float, kTaps>& spatial() {
    // This function-local static is built once and then reused for every frame. With kSpatialSigma
    // 2 the centre tap gets 1, distance 2 gets exp(-4/8) ≈ 0.61, and the ends at distance 3 get
    // exp(-9/8) ≈ 0.32.
    static const auto w = [] {
        std::array<float, kTaps> out{};
        for (int k = 0; k < kTaps; ++k) {
            // Tap index k maps to a signed offset, so k = 0 is the leftmost neighbour and k = kR
            // is the pixel itself.
            const double d = k - kR;
            out[size_t(k)] = float(std::exp(
                -d * d /
                (2 * SkinSmoothingFilter::kSpatialSigma * SkinSmoothingFilter::kSpatialSigma)));
        }
        return out;
    }();
    return w;
}

// The brightness weight is (1 - d²/(3σ²))² cut at zero: the Gaussian's shape
// near the middle, exactly zero across an edge, and cheap on whole vectors.
constexpr float kRangeScale =
    float(1.0 / (3 * SkinSmoothingFilter::kRangeSigma * SkinSmoothingFilter::kRangeSigma));

// Float planes of a picture (or of one padded row).
struct Planes {
    // y holds luma (0…255), which sets the brightness weights; r, g and b are the channels being
    // averaged.
    std::vector<float> r, g, b, y;
    void resize(size_t n) { r.resize(n), g.resize(n), b.resize(n), y.resize(n); }
};

// These are running totals for one row of outputs: w sums the weights and r, g, b sum the weighted
// channels. Dividing by w gives the normalised average.
struct Sums {
    std::vector<float> w, r, g, b;
    explicit Sums(size_t n) : w(n), r(n), g(n), b(n) {}
    // addTap only accumulates, so the sums must be zeroed before every row.
    void clear() {
        std::fill(w.begin(), w.end(), 0.0f), std::fill(r.begin(), r.end(), 0.0f);
        std::fill(g.begin(), g.end(), 0.0f), std::fill(b.begin(), b.end(), 0.0f);
    }
};

// Adds one tap: neighbours (yn, rn, gn, bn) weighed against the centres yc.
void addTap(const float* yc, const float* yn, const float* rn, const float* gn, const float* bn,
            float s, int n, Sums& sums) {
    float* w = sums.w.data();
    float* r = sums.r.data();
    float* g = sums.g.data();
    float* b = sums.b.data();
    // x carries over from the SSE loop, so the scalar loop below handles the 0–3 leftover pixels,
    // or every pixel when SSE2 is absent.
    int x = 0;
#ifdef __SSE2__
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128 scale = _mm_set1_ps(kRangeScale), weight = _mm_set1_ps(s);
    for (; x + 4 <= n; x += 4) {
        const __m128 d = _mm_sub_ps(_mm_loadu_ps(yn + x), _mm_loadu_ps(yc + x));
        // With range sigma 20 the scale is 1/1200. A step d = 20 gives t = 1 - 400/1200 = 2/3 and
        // a weight of s·4/9. Any |d| ≥ √1200 ≈ 34.6 gives t = 0 and adds nothing.
        const __m128 t = _mm_max_ps(zero, _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(d, d), scale)));
        const __m128 k = _mm_mul_ps(weight, _mm_mul_ps(t, t));
        // The loads and stores are unaligned because callers pass pointers at arbitrary tap
        // offsets.
        _mm_storeu_ps(w + x, _mm_add_ps(_mm_loadu_ps(w + x), k));
        _mm_storeu_ps(r + x, _mm_add_ps(_mm_loadu_ps(r + x), _mm_mul_ps(k, _mm_loadu_ps(rn + x))));
        _mm_storeu_ps(g + x, _mm_add_ps(_mm_loadu_ps(g + x), _mm_mul_ps(k, _mm_loadu_ps(gn + x))));
        _mm_storeu_ps(b + x, _mm_add_ps(_mm_loadu_ps(b + x), _mm_mul_ps(k, _mm_loadu_ps(bn + x))));
    }
#endif
    for (; x < n; ++x) {
        const float d = yn[x] - yc[x];
        const float t = std::max(0.0f, 1.0f - d * d * kRangeScale);
        const float k = s * t * t;
        w[x] += k, r[x] += k * rn[x], g[x] += k * gn[x], b[x] += k * bn[x];
    }
}

// Returns luma from the 0x..RRGGBB channels using the BT.601 weights, ignoring the top byte. The
// result lies in 0…255, the range kRangeSigma is measured in.
float luma(std::uint32_t p) {
    return 0.299f * float(p >> 16 & 0xFF) + 0.587f * float(p >> 8 & 0xFF) +
           0.114f * float(p & 0xFF);
}

}  // namespace

struct SkinSmoothingFilter::Scratch {
    Planes across;
};

// The amount is clamped here and in setAmount, so the blend factor always lies in 0…1.
SkinSmoothingFilter::SkinSmoothingFilter(float amount)
    : amount_(std::clamp(amount, 0.0f, 1.0f)), scratch_(std::make_unique<Scratch>()) {}

SkinSmoothingFilter::~SkinSmoothingFilter() = default;

void SkinSmoothingFilter::setAmount(float amount) {
    amount_ = std::clamp(amount, 0.0f, 1.0f);
}

std::shared_ptr<const gfx::PixelBuffer> SkinSmoothingFilter::filtered(
    const std::shared_ptr<const gfx::PixelBuffer>& frame) {
    // The atomic is read once, so both passes and the blend use one value even if setAmount runs
    // meanwhile.
    const float amount = amount_;
    // A zero amount returns the same buffer without copying it. Frames narrower or shorter than 2
    // pixels also pass through.
    if (amount <= 0 || !frame || frame->width < 2 || frame->height < 2) return frame;
    const int w = frame->width, h = frame->height;
    const std::uint32_t* in = frame->pixels.data();
    const auto& s = spatial();
    // The original's brightness guides both passes, so edges found once stay put.
    std::lock_guard scratchLock(scratchMutex_);
    Planes& across = scratch_->across;
    // resize keeps the capacity from earlier frames, so a frame of the same size allocates nothing
    // here.
    across.resize(size_t(w) * h);  // every value is written before it is read
    detail::forEachRowBand(h, [&](int begin, int end) {
        // For example, with w = 5 the indices 0…10 hold source x clamped to 0…4: indices 0–2
        // repeat pixel 0 and indices 8–10 repeat pixel 4.
        Planes row;  // one row, its ends repeated kR times
        row.resize(size_t(w) + 2 * kR);
        Sums sums{size_t(w)};
        for (int yy = begin; yy < end; ++yy) {
            const std::uint32_t* src = in + long(yy) * w;
            for (int x = -kR; x < w + kR; ++x) {
                const std::uint32_t p = src[std::clamp(x, 0, w - 1)];
                const size_t i = size_t(x + kR);
                row.r[i] = float(p >> 16 & 0xFF), row.g[i] = float(p >> 8 & 0xFF);
                row.b[i] = float(p & 0xFF), row.y[i] = luma(p);
            }
            sums.clear();
            // Tap k reads the neighbours at padded offset k, which is source x + k - kR, against
            // the centre at offset kR. The centre tap has d = 0 and weight 1, so sums.w is at
            // least 1 and the division below cannot hit zero.
            for (int k = 0; k < kTaps; ++k)
                addTap(row.y.data() + kR, row.y.data() + k, row.r.data() + k, row.g.data() + k,
                       row.b.data() + k, s[size_t(k)], w, sums);
            const size_t base = size_t(yy) * w;
            for (int x = 0; x < w; ++x) {
                const float inv = 1.0f / sums.w[size_t(x)];
                across.r[base + size_t(x)] = sums.r[size_t(x)] * inv;
                across.g[base + size_t(x)] = sums.g[size_t(x)] * inv;
                across.b[base + size_t(x)] = sums.b[size_t(x)] * inv;
                // The original luma is stored, not the smoothed one, so the vertical pass decides
                // edges from the original picture.
                across.y[base + size_t(x)] = row.y[size_t(x) + kR];
            }
        }
    });
    // A new buffer is made each frame because the input is const and may be shared.
    auto out = std::make_shared<gfx::PixelBuffer>(w, h);
    detail::forEachRowBand(h, [&](int begin, int end) {
        Sums sums{size_t(w)};
        for (int yy = begin; yy < end; ++yy) {
            sums.clear();
            // yc is the centre row's original luma from the first pass.
            const float* yc = across.y.data() + size_t(yy) * w;
            for (int k = 0; k < kTaps; ++k) {
                // Rows past the top or bottom repeat the edge row: for yy = 0 and k = 0, clamp(-3)
                // picks row 0.
                const size_t at = size_t(std::clamp(yy + k - kR, 0, h - 1)) * w;
                addTap(yc, across.y.data() + at, across.r.data() + at, across.g.data() + at,
                       across.b.data() + at, s[size_t(k)], w, sums);
            }
            const std::uint32_t* src = in + long(yy) * w;
            std::uint32_t* dst = out->pixels.data() + long(yy) * w;
            for (int x = 0; x < w; ++x) {
                // The centre tap guarantees a weight of at least 1 here as well.
                const float inv = 1.0f / sums.w[size_t(x)];
                const std::uint32_t p = src[x];
                auto mix = [&](float smoothed, int shift) {
                    const float original = float(p >> shift & 0xFF);
                    // This is a linear blend. For example, original 100, smoothed 120 and amount
                    // 0.5 give 110.
                    const float v = original + (smoothed * inv - original) * amount;
                    // Adding 0.5 before truncation rounds to nearest, and the clamp keeps the
                    // result within one byte.
                    return std::uint32_t(std::clamp(int(v + 0.5f), 0, 255)) << shift;
                };
                // Alpha is forced opaque; the input's top byte is not carried over.
                dst[x] = 0xFF000000u | mix(sums.r[size_t(x)], 16) | mix(sums.g[size_t(x)], 8) |
                         mix(sums.b[size_t(x)], 0);
            }
        }
    });
    return out;
}

}  // namespace av
