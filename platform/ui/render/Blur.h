#pragma once

#include "platform/graphics/Image.h"

namespace ui {

// Blurs premultiplied pixels in place with a Gaussian of the given standard
// deviation in pixels (three box passes, edges extended). Blurring
// premultiplied values keeps transparent neighbours from darkening colours.
void gaussianBlur(gfx::PixelBuffer& pixels, double sigma);

}  // namespace ui
