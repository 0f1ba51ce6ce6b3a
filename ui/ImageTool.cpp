/*
 * Image helpers, each rendering a new image through the platform graphics context or returning the
 * input or null. imageByScalingToMaxSize only picks a target size and hands it to
 * imageByScalingAndCroppingForSourceImage. The blur works on raw pixels: it pads the image by the
 * kernel radius, runs a horizontal and then a vertical Gaussian pass through blurPass, and wraps
 * the buffer back into an image.
 */
#include "ui/ImageTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/Context.h"

gfx::ImagePtr ImageTool::imageWithColor(const gfx::Color& color, gfx::Size size) {
    return gfx::Image::withColor(color, size, 1);
}

gfx::ImagePtr ImageTool::imageByScalingToMaxSize(const gfx::ImagePtr& image) {
    constexpr double kMax = 640;
    // A null image, or one narrower than 640, is returned as the same pointer.
    if (!image || image->size().width < kMax) return image;
    const double w = image->size().width, h = image->size().height;
    // The shorter side becomes 640: 1280×960 becomes 853.33×640, and 800×1600 becomes 640×1280.
    const gfx::Size target = w > h ? gfx::Size{w * kMax / h, kMax} : gfx::Size{kMax, h * kMax / w};
    return imageByScalingAndCroppingForSourceImage(image, target);
}

gfx::ImagePtr ImageTool::imageByScalingAndCroppingForSourceImage(const gfx::ImagePtr& image,
                                                                 gfx::Size target) {
    if (!image) return nullptr;
    const gfx::Size size = image->size();
    gfx::Rect frame({0, 0}, size);
    // A zero-sized source skips scaling and is drawn at its own size.
    if (size != target && size.width > 0 && size.height > 0) {
        // The larger factor makes the image cover the target, and the overflow is centred. For
        // example, 400×200 into 100×100 gives factors 0.25 and 0.5, a 200×100 draw and x −50.
        const double wf = target.width / size.width, hf = target.height / size.height;
        const double f = std::max(wf, hf);
        frame.size = {size.width * f, size.height * f};
        if (wf > hf)
            frame.origin.y = (target.height - frame.size.height) / 2;
        else if (wf < hf)
            frame.origin.x = (target.width - frame.size.width) / 2;
    }
    return gfx::Image::render(target, 1, false,
                              [&](gfx::Context& c) { c.drawImage(*image, frame); });
}

gfx::ImagePtr ImageTool::circleImage(const gfx::ImagePtr& image, double inset) {
    if (!image) return nullptr;
    const gfx::Size size = image->size();
    return gfx::Image::render(size, image->scale(), false, [&](gfx::Context& c) {
        const gfx::Rect oval = gfx::Rect({0, 0}, size).insetBy(inset, inset);
        // One device pixel wide at the image's scale.
        c.setLineWidth(1.0 / image->scale());
        c.setStrokeColor(gfx::Color::red());
        c.beginPath();
        c.addEllipse(oval);
        c.clip();
        c.drawImage(*image, gfx::Rect({0, 0}, size));
        c.strokeEllipse(oval);
    });
}

namespace {

// One pass of a separable Gaussian over premultiplied ARGB words.
std::vector<std::uint32_t> blurPass(const std::vector<std::uint32_t>& in, int w, int h,
                                    const std::vector<double>& kernel, bool horizontal) {
    // The kernel has 2r+1 taps, so r is the reach on each side.
    const int r = static_cast<int>(kernel.size() / 2);
    std::vector<std::uint32_t> out(in.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (int k = -r; k <= r; ++k) {
                const int sx = horizontal ? x + k : x, sy = horizontal ? y : y + k;
                // Samples outside the buffer count as zero.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                const std::uint32_t p = in[static_cast<std::size_t>(sy) * w + sx];
                // Each of the four 8-bit channels of the packed word is accumulated separately.
                for (int ch = 0; ch < 4; ++ch) acc[ch] += kernel[k + r] * ((p >> (8 * ch)) & 0xFF);
            }
            std::uint32_t v = 0;
            // Each channel is rounded and clamped to 0–255 before it is packed back.
            for (int ch = 0; ch < 4; ++ch)
                v |= static_cast<std::uint32_t>(std::clamp(std::lround(acc[ch]), 0L, 255L))
                     << (8 * ch);
            out[static_cast<std::size_t>(y) * w + x] = v;
        }
    }
    return out;
}

}  // namespace

void ImageTool::imageToBlur(const gfx::ImagePtr& image,
                            const std::function<void(gfx::ImagePtr)>& complete, float radius) {
    if (!complete) return;
    // Without a callback nothing runs; a null image gets a null result.
    if (!image) return complete(nullptr);
    auto upright = image->upright();
    // A negative radius becomes 0, which gives r 0, no passes, and the image copied into the
    // buffer unchanged.
    const double sigma = std::max(0.0f, radius);
    // r = ceil(3σ): radius 2 gives r 6 and a 13-tap kernel, and the canvas grows by 12 pixels each
    // way.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    const int w = upright->pixelWidth() + 2 * r, h = upright->pixelHeight() + 2 * r;
    // Multiplied in 64 bits so the check itself cannot overflow. A canvas that is too large yields
    // a null result.
    if (static_cast<std::int64_t>(w) * h > gfx::PixelBuffer::kMaxPixels) return complete(nullptr);
    gfx::PixelBuffer buffer(w, h);
    const auto& src = upright->pixels();
    // Rows are copied into the centre of the padded buffer, offset by r on both axes.
    for (int y = 0; y < src.height; ++y)
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(y) * src.width, src.width,
                    buffer.pixels.begin() + static_cast<std::ptrdiff_t>(y + r) * w + r);
    if (r > 0) {
        std::vector<double> kernel(2 * r + 1);
        double sum = 0;
        // Weights follow exp(−k²/2σ²) and are then divided by their sum so they total 1 and
        // brightness is kept.
        for (int k = -r; k <= r; ++k) sum += kernel[k + r] = std::exp(-k * k / (2 * sigma * sigma));
        for (double& v : kernel) v /= sum;
        buffer.pixels = blurPass(blurPass(buffer.pixels, w, h, kernel, true), w, h, kernel, false);
    }
    complete(gfx::Image::fromPixels(std::move(buffer), upright->scale()));
}
