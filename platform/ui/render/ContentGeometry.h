#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

// Where content of a size goes in the bounds under a content mode: stretched,
// fitted or filled keeping its aspect, or kept at its size against an edge
// or corner (or centred).
gfx::Rect contentRect(ContentMode mode, gfx::Size content, const gfx::Rect& bounds);

}  // namespace ui
