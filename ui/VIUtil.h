#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {
class ImageView;
}

// The picture's natural size fitted into `size`, keeping its aspect ratio.
gfx::Size sizeThatFits(const gfx::Image& image, gfx::Size size);
// The image view's picture fitted into its bounds; (0, 0) without a picture.
gfx::Size contentSize(const ui::ImageView& imageView);
