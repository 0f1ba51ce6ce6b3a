/*
 * Turns images upright and shrinks them for sending. The scaling and cropping paths first cap the
 * width at 1280 points and then draw at the asked size. The WA-style encoder chains the others: it
 * encodes at full quality, then while the bytes exceed the limit it narrows to 640, lowers the
 * JPEG quality in steps of 0.1, and finally narrows in 100-point steps.
 */
#include "media/CWAImgCompressUtil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxWidth = 1280;

gfx::ImagePtr decoded(const std::optional<std::vector<std::uint8_t>>& data) {
    return data ? gfx::Image::fromData(*data) : nullptr;
}

bool over(const std::optional<std::vector<std::uint8_t>>& data, std::size_t limit) {
    return data && data->size() > limit;
}

}  // namespace

gfx::ImagePtr CWAImgCompressUtil::scaleAndRotateImage(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    auto upright = image->upright();
    const gfx::Size size = upright->size();
    if (size.width <= kMaxWidth) return upright;
    // Height follows the width ratio, e.g. 2560×1920 becomes 1280×960; the image's own scale is
    // kept.
    return upright->resized({kMaxWidth, size.height * kMaxWidth / size.width}, upright->scale());
}

gfx::ImagePtr CWAImgCompressUtil::compressImageSize(const gfx::ImagePtr& image, gfx::Size size,
                                                    double rate) {
    auto normalised = scaleAndRotateImage(image);
    // A zero or negative target size gives null rather than an empty image.
    if (!normalised || size.width <= 0 || size.height <= 0) return nullptr;
    auto drawn = normalised->resized(size, rate);
    // Exact comparison: any rate other than exactly 1 costs a second draw at scale 1.
    return rate == 1 ? drawn : drawn->resized(size, 1.0);
}

gfx::ImagePtr CWAImgCompressUtil::clippingImageSize(const gfx::ImagePtr& image, gfx::Rect frame,
                                                    double rate) {
    auto normalised = scaleAndRotateImage(image);
    if (!normalised) return nullptr;
    // A frame that starts left of or above the image loses the part outside, e.g. x = -20 and
    // width 100 become x = 0 and width 80.
    if (frame.origin.x < 0) frame.size.width += frame.origin.x;
    if (frame.origin.y < 0) frame.size.height += frame.origin.y;
    frame.origin = {std::max(frame.origin.x, 0.0), std::max(frame.origin.y, 0.0)};
    if (frame.size.width <= 0 || frame.size.height <= 0) return nullptr;
    auto crop = normalised->cropped(frame);
    if (!crop) return nullptr;
    auto drawn = crop->resized(frame.size, rate);
    return rate == 1 ? drawn : drawn->resized(frame.size, 1.0);
}

std::optional<std::vector<std::uint8_t>> CWAImgCompressUtil::compressImageToData(
    const gfx::ImagePtr& image, double quality) {
    if (!image) return std::nullopt;
    return image->jpegData(quality);
}

std::optional<std::vector<std::uint8_t>> CWAImgCompressUtil::compressImageWAStyle(
    const gfx::ImagePtr& image) {
    const std::size_t limit = kWAStyleLimit;
    auto data = compressImageToData(image, 1.0);
    // Within the limit, or no encoding at all: returned as it is.
    if (!over(data, limit)) return data;
    auto img = decoded(data);
    if (!img) return data;

    if (img->size().width > 640) {
        const gfx::Size size = img->size();
        img = compressImageSize(img, {640, size.height * 640 / size.width}, 1.0);
        data = compressImageToData(img, 1.0);
    }
    double q = 1.0;
    if (over(data, limit)) {
        q = 0.9;
        while (true) {
            data = compressImageToData(img, q);
            if (q <= 0.1 || !over(data, limit)) break;
            q -= 0.1;
        }
        // Later width steps start from this recompressed and decoded copy, not from the
        // full-quality image.
        if (auto again = decoded(data)) img = again;
    }
    if (over(data, limit) && img->size().width > 100) {
        const gfx::Size size = img->size();
        // The width is first rounded down to a whole hundred, e.g. 640 gives 600. Each further
        // pass takes 100 points off and keeps the ratio, stopping at 100 wide and using the last
        // quality reached.
        double w = std::floor(size.width / 100) * 100;
        double h = size.height * w / size.width;
        data = compressImageToData(compressImageSize(img, {w, h}, 1.0), q);
        while (w > 100 && over(data, limit)) {
            const double narrower = w - 100;
            h = h * narrower / w;
            w = narrower;
            if (w <= 0) break;
            data = compressImageToData(compressImageSize(img, {w, h}, 1.0), q);
        }
    }
    return data;
}
