#pragma once

#include "platform/graphics/Path.h"

namespace ui {

// The part of the path between two fractions 0…1 of its length, as lines
// (what a shape layer strokes between strokeStart and strokeEnd). Empty when
// start is not below end.
gfx::Path trimPath(const gfx::Path& path, double start, double end);

}  // namespace ui
