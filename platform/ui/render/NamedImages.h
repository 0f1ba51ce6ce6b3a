#pragma once

#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {

// Makes gfx::Image::named() answer from the bundle: the artwork in
// resources/images/ when it exists, otherwise a placeholder of the size
// images.json lists for the name (or its default). An SVG source is drawn at
// the listed size for the screen's scale. Images are kept once made (per scale).
void installNamedImageProvider();

// A light rounded box with the name's initials, of a size in points.
gfx::ImagePtr placeholderImage(const std::string& name, gfx::Size size, double scale = 2);

// Up to two capitals from the name's words ("tab_mine" → "TM",
// "navBackIcon" → "NB"); a non-Latin first letter is kept as it is.
std::string placeholderInitials(const std::string& name);

}  // namespace ui
