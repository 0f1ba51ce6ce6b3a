#pragma once

#include <optional>

#include "platform/graphics/Color.h"

namespace ui {

// Mixed into a view that shows a blurred copy of whatever lies below it (a
// visual effect view). The renderer draws everything under the view, blurs
// it within the view's shape, lays the tint over it, then draws the view's
// own background and subviews on top as usual.
class BackdropBlur {
  public:
    virtual ~BackdropBlur() = default;
    // Standard deviation of the blur in points; 0 shows the backdrop sharp.
    virtual double backdropBlurRadius() const = 0;
    // Colour laid over the blurred backdrop (the effect's light or dark look).
    virtual std::optional<gfx::Color> backdropTintColor() const { return std::nullopt; }
};

}  // namespace ui
