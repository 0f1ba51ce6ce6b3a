/*
 * Produces a frosted copy of an image by working on the upright image's packed pixels in sequence.
 * It first blurs them, converting the radius from points to pixels, then scales saturation. When a
 * mask is given, the effected pixels are then mixed back with the untouched ones by the mask's
 * alpha. Finally, if a tint is given, the result is redrawn with the tint filled over it. Each
 * effect is skipped when its parameter is within 1e-6 of its no-op value.
 */
#include "platform/ui/ImageEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/graphics/Context.h"
#include "platform/ui/render/Blur.h"

namespace ui {

namespace {

// Rec. 709 luma weights: the grey a pixel keeps at saturation 0.
constexpr double kLumaR = 0.2126, kLumaG = 0.7152, kLumaB = 0.0722;

// The colour matrix that moves each channel from the pixel's luma by the
// factor; on premultiplied values, since it is linear and keeps alpha.
void saturate(gfx::PixelBuffer& buffer, double s) {
    // Each pixel is alpha in the top byte, then red, green and blue. The result is clamped to
    // alpha so a premultiplied channel never exceeds it. For example, with s = 0 and r, g, b =
    // 200, 100, 0 at full alpha, luma is 114.04, so every channel becomes 114.
    for (std::uint32_t& p : buffer.pixels) {
        const double a = p >> 24;
        const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const double luma = kLumaR * r + kLumaG * g + kLumaB * b;
        auto channel = [&](double c) {
            return static_cast<std::uint32_t>(
                std::lround(std::clamp(luma + s * (c - luma), 0.0, a)));
        };
        p = (p & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
}

// Per pixel: the blurred value where the mask is opaque, the sharp one where
// it is clear.
void blendByMask(gfx::PixelBuffer& blurred, const gfx::PixelBuffer& sharp,
                 const gfx::PixelBuffer& mask) {
    for (std::size_t i = 0; i < blurred.pixels.size(); ++i) {
        // The mask's alpha is the weight, and all four bytes, alpha included, are mixed; +127
        // rounds the division. For example, m = 128, blurred 200 and sharp 0 give 25727/255 = 100.
        const unsigned m = mask.pixels[i] >> 24;
        const std::uint32_t b = blurred.pixels[i], o = sharp.pixels[i];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned cb = (b >> shift) & 0xFF, co = (o >> shift) & 0xFF;
            out |= ((cb * m + co * (255 - m) + 127) / 255) << shift;
        }
        blurred.pixels[i] = out;
    }
}

}  // namespace

gfx::ImagePtr imageByApplyingBlur(const gfx::ImagePtr& image, double radius,
                                  std::optional<gfx::Color> tintColor, double saturationDeltaFactor,
                                  const gfx::ImagePtr& maskImage) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    const auto upright = image->upright();
    gfx::PixelBuffer pixels = upright->pixels();
    // Tolerances absorb float noise, so radius 0 and factor 1 do no work at all.
    const bool blurs = radius > 1e-6;
    const bool saturates = std::abs(saturationDeltaFactor - 1) > 1e-6;
    // The radius is given in points; multiplying by the scale gives pixels, so a 2x image blurs
    // twice as many pixels.
    if (blurs) gaussianBlur(pixels, radius * upright->scale());
    if (saturates) saturate(pixels, saturationDeltaFactor);
    // Without blur or saturation the pixels still equal the sharp ones, so blending would change
    // nothing.
    if (maskImage && (blurs || saturates)) {
        const auto mask = maskImage->resized(upright->size(), upright->scale());
        // A mask that cannot be made to match the image's pixel size is ignored, leaving the whole
        // image effected.
        if (mask && mask->pixelWidth() == pixels.width && mask->pixelHeight() == pixels.height)
            blendByMask(pixels, upright->pixels(), mask->pixels());
    }
    auto effected = gfx::Image::fromPixels(std::move(pixels), upright->scale());
    if (!tintColor) return effected;
    const gfx::Size size = upright->size();
    // The tint is filled over the whole image, so its own alpha decides how much of the image
    // shows through.
    return gfx::Image::render(size, upright->scale(), false, [&](gfx::Context& c) {
        c.drawImage(*effected, gfx::Rect{0, 0, size.width, size.height});
        c.setFillColor(*tintColor);
        c.fillRect({0, 0, size.width, size.height});
    });
}

}  // namespace ui
