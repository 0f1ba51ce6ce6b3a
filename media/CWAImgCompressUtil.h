#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Image utilities of the picture compressor.
class CWAImgCompressUtil {
  public:
    // Upright and drawn to fill the size at the rate as scale; redrawn at
    // scale 1 when the rate is not 1.
    static gfx::ImagePtr compressImageSize(const gfx::ImagePtr& image, gfx::Size size, double rate);
    // Upright, at most 1280 points wide.
    static gfx::ImagePtr scaleAndRotateImage(const gfx::ImagePtr& image);
    // The upright image's part inside the frame (negative origins shorten it).
    static gfx::ImagePtr clippingImageSize(const gfx::ImagePtr& image, gfx::Rect frame,
                                           double rate);
    static std::optional<std::vector<std::uint8_t>> compressImageToData(const gfx::ImagePtr& image,
                                                                        double quality);
    // JPEG reduced towards 200 KB: first quality, then width, step by step.
    static std::optional<std::vector<std::uint8_t>> compressImageWAStyle(
        const gfx::ImagePtr& image);

    static constexpr std::size_t kWAStyleLimit = 204800;
};
