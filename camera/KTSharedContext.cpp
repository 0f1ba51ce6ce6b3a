/*
 * Holds the process-wide drawing context and its one operation, which bilinearly resamples a
 * rectangle of an opaque 32-bit frame into a new image of a given pixel size. Column source
 * indices and 8-bit fractions are computed once. Each output row then blends two source rows with
 * those same column weights.
 */
#include "camera/KTSharedContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

KTSharedContext& KTSharedContext::shared() {
    // A function-local static is built on first call, and that construction is thread-safe in
    // C++11 and later.
    static KTSharedContext context;
    return context;
}

namespace {

// Bilinear blend of two opaque 32-bit pixels, weight of b in 0…256.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // Red and blue share one multiply in separate 16-bit lanes. For example, with w=128, a=0 and
    // b=0xFF in a channel, (0·128+255·128)>>8 gives 127.
    const std::uint32_t rb = ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8;
    const std::uint32_t g = ((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8;
    return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

// Camera frames are opaque and unmanaged, so a straight bilinear resample of
// the words does what a colour-managed drawing would cost several times more for.
gfx::ImagePtr KTSharedContext::drawImage(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                                         const gfx::Rect& from, gfx::Size pixels,
                                         double scale) const {
    const int w = int(std::lround(pixels.width)), h = int(std::lround(pixels.height));
    if (!frame || frame->width <= 0 || frame->height <= 0 || w <= 0 || h <= 0 || from.isEmpty())
        return nullptr;
    gfx::PixelBuffer out(w, h);
    const int sw = frame->width, sh = frame->height;
    // Source pixels per output pixel. A 1920-wide `from` into w=480 gives stepX 4.
    const double stepX = from.width() / w, stepY = from.height() / h;
    // Source positions of the column centres, 8 bits of fraction.
    std::vector<int> column(std::size_t(w) * 2);
    for (int x = 0; x < w; ++x) {
        // Half-pixel centres are used: x=0 with stepX 4 gives sx = from.x()+1.5, so x0 =
        // from.x()+1 with fraction 128. The clamp keeps x0 inside the frame.
        const double sx = std::clamp(from.x() + (x + 0.5) * stepX - 0.5, 0.0, sw - 1.0);
        const int x0 = int(sx);
        column[std::size_t(x) * 2] = x0;
        // In the last source column the weight is forced to 0, so the blend never reads past the
        // row.
        column[std::size_t(x) * 2 + 1] = x0 + 1 < sw ? int((sx - x0) * 256) : 0;
    }
    const std::uint32_t* src = frame->pixels.data();
    for (int y = 0; y < h; ++y) {
        const double sy = std::clamp(from.y() + (y + 0.5) * stepY - 0.5, 0.0, sh - 1.0);
        const int y0 = int(sy), y1 = std::min(y0 + 1, sh - 1);
        const auto wy = std::uint32_t((sy - y0) * 256);
        // Rows are taken `width` words apart, so the buffer is read as tightly packed.
        const std::uint32_t* top = src + std::size_t(y0) * sw;
        const std::uint32_t* bottom = src + std::size_t(y1) * sw;
        std::uint32_t* row = out.pixels.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const int x0 = column[std::size_t(x) * 2];
            const auto wx = std::uint32_t(column[std::size_t(x) * 2 + 1]);
            const int x1 = wx ? x0 + 1 : x0;
            row[x] = blend(blend(top[x0], top[x1], wx), blend(bottom[x0], bottom[x1], wx), wy);
        }
    }
    return gfx::Image::fromPixels(std::move(out), scale);
}
