#pragma once

#include <functional>

#include "platform/graphics/Image.h"

// Stateless image utilities; each returns a new image (or none).
class ImageTool {
  public:
    // An image of that size (scale 1) filled with the colour.
    static gfx::ImagePtr imageWithColor(const gfx::Color& color, gfx::Size size);
    // The image itself when narrower than 640 points; otherwise scaled so its
    // shorter side becomes 640 (a wide, low image is enlarged to 640 high).
    static gfx::ImagePtr imageByScalingToMaxSize(const gfx::ImagePtr& image);
    // Scaled to fill the target and centre-cropped to it (scale 1).
    static gfx::ImagePtr imageByScalingAndCroppingForSourceImage(const gfx::ImagePtr& image,
                                                                 gfx::Size target);
    // Clipped to the ellipse inset by `inset` on every side, with a red
    // hairline outline.
    static gfx::ImagePtr circleImage(const gfx::ImagePtr& image, double inset);
    // Calls complete at once with the image under a Gaussian blur of that
    // radius, over the blur's full extent (larger than the image).
    static void imageToBlur(const gfx::ImagePtr& image,
                            const std::function<void(gfx::ImagePtr)>& complete, float radius);
};
