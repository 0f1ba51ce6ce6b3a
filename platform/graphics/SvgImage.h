#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace gfx {

// An SVG file drawn at a size in points (none: the document's own width and height)
// and a scale (pixels per point); none when the file is missing or not a drawable
// SVG. The drawing library stays inside this file's source.
ImagePtr imageFromSvgFile(const std::string& path, std::optional<Size> size, double scale);

}  // namespace gfx
