#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

// Image extensions shared by the interface.

// A 1 × 1 image of the colour (scale 1), used as button backgrounds.
gfx::ImagePtr createImageWithColor(const gfx::Color& color);

// JPEG data at the highest quality tried (0.9, 0.8, … about 0.1) that fits
// the budget, or at the lowest quality tried; at most nine encodings.
std::vector<std::uint8_t> compressToSize(const gfx::Image& image, int kilobytes);
// The same search over any encoder of a quality (none counts as empty data).
std::vector<std::uint8_t> compressToSize(
    int kilobytes,
    const std::function<std::optional<std::vector<std::uint8_t>>(float quality)>& encode);

// The picture as a JPEG within the budget, written atomically as a new file
// of the local image cache; none when nothing could be encoded or written.
std::optional<std::string> writeJpegToImageCache(const gfx::Image& image, int kilobytes);

// An upright thumbnail of a photo-library asset (its file) whose longer side
// is at most maxPixelSize pixels; never enlarged. None when the file is not
// an image.
gfx::ImagePtr imageForAsset(const std::string& assetPath, unsigned maxPixelSize);

// Frames cut from a sprite sheet in reading order, in the sheet's pixels,
// starting at frame `location` and taking at most `length`. None for no
// sheet, a zero length or a (0, 0) frame.
std::optional<std::vector<gfx::ImagePtr>> spritesWithSpriteSheetImage(const gfx::ImagePtr& sheet,
                                                                      std::size_t location,
                                                                      std::size_t length,
                                                                      gfx::Size spriteSize);
std::optional<std::vector<gfx::ImagePtr>> spritesWithSpriteSheetImage(const gfx::ImagePtr& sheet,
                                                                      gfx::Size spriteSize);

// Redrawn upright at scale 1 (the size in points taken as pixels); an upright
// image is returned itself.
gfx::ImagePtr fixOrientation(const gfx::ImagePtr& image);
// An upright copy of that size at the image's scale; the sides swap for the
// left/right orientations. The same size returns the image itself.
gfx::ImagePtr resizedImageToSize(const gfx::ImagePtr& image, gfx::Size size);
// Fitted into the bounds, keeping the aspect ratio; a smaller image keeps its
// size unless scaleIfSmaller.
gfx::ImagePtr resizedImageToFitInSize(const gfx::ImagePtr& image, gfx::Size bounds,
                                      bool scaleIfSmaller);
// The part inside a rectangle in points, same scale and orientation.
gfx::ImagePtr crop(const gfx::ImagePtr& image, const gfx::Rect& rect);
