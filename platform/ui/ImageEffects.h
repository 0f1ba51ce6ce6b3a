#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace ui {

// The frosted look of a header or panel: the image blurred (a Gaussian whose
// deviation is `radius` points), its colours' saturation scaled by
// `saturationDeltaFactor` (1 leaves them, 0 grey, above 1 stronger), then
// covered with the tint colour. With a mask, only where the mask is opaque is
// blurred; elsewhere the image stays sharp. The result is upright, at the
// image's scale. Pure and thread-safe: call it off the main thread. None for
// no image.
gfx::ImagePtr imageByApplyingBlur(const gfx::ImagePtr& image, double radius,
                                  std::optional<gfx::Color> tintColor, double saturationDeltaFactor,
                                  const gfx::ImagePtr& maskImage = nullptr);

}  // namespace ui
