/*
 * Bakes each named photo look into a colour table by running the look's function once per grid
 * point, and applies that table to pixel buffers by trilinear interpolation. A look maps channel
 * values in 0–1 in place; the constructor stores its results, so apply never calls the look again.
 * named builds the four filters in kLooks once, on its first call, and after that hands out the
 * same shared instances. apply turns each channel byte into a grid step and a 1/256 fraction
 * through a shared table, then blends the eight table entries around the colour.
 */
#include "platform/av/ImageFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/av/detail/RowBands.h"

namespace av {

namespace {

double luma(double r, double g, double b) {
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// An S-shaped contrast around the middle: 0 and 1 stay, the slope at the
// middle is 1 + amount.
double contrast(double v, double amount) {
    const double s = v - 0.5;
    // The cubic term is −4·amount·s³, which cancels the extra slope at the ends: with s = 0.5 the
    // result is 0.5 + 0.5(1 + amount) − 0.5·amount = 1.
    return clamp01(0.5 + s * (1 + amount) - 2 * amount * s * s * s * 2);
}

void saturate(double& r, double& g, double& b, double amount) {
    const double y = luma(r, g, b);
    // Moves each channel away from luma by `amount`, so values above 1 leave it more vivid and
    // values below 1 leave it greyer; results may leave 0–1.
    r = y + (r - y) * amount, g = y + (g - y) * amount, b = y + (b - y) * amount;
}

void noir(double& r, double& g, double& b) {
    // Black below a floor, then a steep curve: deep blacks, bright highlights.
    const double y = clamp01((luma(r, g, b) - 0.06) / 0.9);
    r = g = b = contrast(std::pow(y, 1.2), 0.5);
}

void chrome(double& r, double& g, double& b) {
    saturate(r, g, b, 1.35);
    // Saturating by 1.35 can push channels outside 0–1, so they are clamped before the curve.
    r = contrast(clamp01(r), 0.25), g = contrast(clamp01(g), 0.25), b = contrast(clamp01(b), 0.25);
}

void instant(double& r, double& g, double& b) {
    saturate(r, g, b, 0.8);
    // Lifted blacks and dimmed whites, tinted warm.
    r = 0.10 + 0.86 * clamp01(r * 1.04);
    g = 0.08 + 0.84 * clamp01(g * 1.01);
    b = 0.06 + 0.78 * clamp01(b * 0.92);
}

void transfer(double& r, double& g, double& b) {
    // Partly sepia, warm, a little faded.
    const double y = luma(r, g, b);
    const double sr = y * 1.07, sg = y * 0.89, sb = y * 0.64;
    r = 0.04 + 0.92 * clamp01(0.55 * r + 0.45 * sr);
    g = 0.03 + 0.90 * clamp01(0.55 * g + 0.45 * sg);
    b = 0.02 + 0.84 * clamp01(0.55 * b + 0.45 * sb);
}

struct Named {
    const char* name;
    ImageFilter::Look look;
};
constexpr Named kLooks[] = {
    {"CIPhotoEffectChrome", chrome},
    {"CIPhotoEffectInstant", instant},
    {"CIPhotoEffectNoir", noir},
    {"CIPhotoEffectTransfer", transfer},
};

// Where a channel value falls between the table's steps: the lower step and
// the fraction to the next, in 1/256.
struct Position {
    std::uint8_t step, fraction;
};
// Built once, on the first call, and shared by every filter.
const std::array<Position, 256>& positions() {
    static const auto table = [] {
        std::array<Position, 256> t{};
        for (int v = 0; v < 256; ++v) {
            // Maps 0–255 onto the 16 gaps between 17 steps in 1/256 units; for example, v = 128
            // gives 2056, which is step 8 with fraction 8.
            const int scaled = v * (ImageFilter::kSteps - 1) * 256 / 255;
            // Capped at kSteps − 2 so the step plus one is still a table index; apply reads the
            // entries at step + 1.
            const int step = std::min(scaled >> 8, ImageFilter::kSteps - 2);
            t[size_t(v)] = {std::uint8_t(step), std::uint8_t(std::min(255, scaled - step * 256))};
        }
        // 255 lands exactly on the last step.
        t[255] = {std::uint8_t(ImageFilter::kSteps - 2), 255};
        return t;
    }();
    return table;
}

// Blends only the three colour bytes, rounding to nearest: for example, 100 toward 200 with f =
// 128 gives 100 + (12928 >> 8) = 150. The top byte comes out zero.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, int f) {
    auto one = [&](int shift) {
        const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
        return std::uint32_t(ca + (((cb - ca) * f + 128) >> 8)) << shift;
    };
    return one(16) | one(8) | one(0);
}

}  // namespace

ImageFilter::ImageFilter(std::string name, Look look) : name_(std::move(name)) {
    // 17³ = 4913 entries, one for each grid colour.
    table_.resize(size_t(kSteps) * kSteps * kSteps);
    for (int bi = 0; bi < kSteps; ++bi)
        for (int gi = 0; gi < kSteps; ++gi)
            for (int ri = 0; ri < kSteps; ++ri) {
                double r = double(ri) / (kSteps - 1), g = double(gi) / (kSteps - 1),
                       b = double(bi) / (kSteps - 1);
                look(r, g, b);
                // Clamps before rounding, so a look that overshoots still stores a byte in 0–255.
                auto byte = [](double v) { return std::uint32_t(std::lround(clamp01(v) * 255)); };
                table_[size_t((bi * kSteps + gi) * kSteps + ri)] =
                    byte(r) << 16 | byte(g) << 8 | byte(b);
            }
}

std::shared_ptr<const ImageFilter> ImageFilter::named(const std::string& name) {
    // Initialised once, thread-safe under static-local rules, so every call returns the same
    // pointer for a given name.
    static const auto filters = [] {
        std::vector<std::shared_ptr<const ImageFilter>> all;
        for (const auto& n : kLooks) all.push_back(std::make_shared<ImageFilter>(n.name, n.look));
        return all;
    }();
    for (const auto& f : filters)
        if (f->name() == name) return f;
    return nullptr;
}

std::vector<std::string> ImageFilter::filterNames() {
    std::vector<std::string> names;
    for (const auto& n : kLooks) names.emplace_back(n.name);
    return names;
}

std::shared_ptr<const gfx::PixelBuffer> ImageFilter::apply(
    const std::shared_ptr<const gfx::PixelBuffer>& frame) const {
    // A null frame is handed back unchanged.
    if (!frame) return frame;
    auto out = std::make_shared<gfx::PixelBuffer>(frame->width, frame->height);
    const auto& at = positions();
    const std::uint32_t* lut = table_.data();
    const std::uint32_t* in = frame->pixels.data();
    std::uint32_t* o = out->pixels.data();
    const long w = frame->width;
    // Offsets to the next green and the next blue step in the table; the next red step is +1.
    constexpr long G = kSteps, B = long(kSteps) * kSteps;
    detail::forEachRowBand(frame->height, [&](int begin, int end) {
        // The index is a long so that row × width cannot overflow int. Each pixel is read and
        // written only at its own index, so the bands share nothing but read-only tables.
        for (long i = begin * w; i < end * w; ++i) {
            const std::uint32_t p = in[i];
            const Position r = at[p >> 16 & 0xFF], g = at[p >> 8 & 0xFF], b = at[p & 0xFF];
            // The lower corner of the cell that holds the colour; the three lerp stages below
            // blend along red, then green, then blue.
            const std::uint32_t* c = lut + (b.step * B + g.step * G + r.step);
            const std::uint32_t c00 = lerp(c[0], c[1], r.fraction);
            const std::uint32_t c10 = lerp(c[G], c[G + 1], r.fraction);
            const std::uint32_t c01 = lerp(c[B], c[B + 1], r.fraction);
            const std::uint32_t c11 = lerp(c[B + G], c[B + G + 1], r.fraction);
            const std::uint32_t near = lerp(c00, c10, g.fraction);
            const std::uint32_t far = lerp(c01, c11, g.fraction);
            // Alpha is copied from the input, because lerp drops the top byte.
            o[i] = (p & 0xFF000000u) | lerp(near, far, b.fraction);
        }
    });
    return out;
}

}  // namespace av
