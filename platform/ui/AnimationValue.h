#pragma once

#include <memory>
#include <variant>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {

// A value an animation moves between: numbers, points, sizes, rectangles,
// transforms, colours or image contents. Empty means "no value".
using AnimationValue = std::variant<std::monostate, double, gfx::Point, gfx::Size, gfx::Rect,
                                    gfx::AffineTransform, gfx::Color, gfx::ImagePtr>;

inline bool hasValue(const AnimationValue& v) {
    return !std::holds_alternative<std::monostate>(v);
}

// The value a fraction t of the way from a to b. Values that cannot be mixed
// (images, or two different kinds) switch from a to b at the half.
AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t);

// a + b, for additive animations and "by" values; b alone where adding has no meaning.
AnimationValue addValues(const AnimationValue& a, const AnimationValue& b);

// Distance between two values, for paced keyframe timing.
double valueDistance(const AnimationValue& a, const AnimationValue& b);

// An affine transform split into scale, then rotation, then translation.
struct TransformParts {
    double scaleX = 1, scaleY = 1, rotation = 0, translateX = 0, translateY = 0;
    static TransformParts of(const gfx::AffineTransform& t);
    gfx::AffineTransform compose() const;
};

}  // namespace ui
