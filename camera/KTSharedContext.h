#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// The one drawing context of the filter camera's previews, made once for the
// process (the looks' colour tables are process-wide in av::ImageFilter).
// Draws without colour management: pixels keep their values. Any thread.
class KTSharedContext {
  public:
    static KTSharedContext& shared();

    // The part `from` (pixels of the opaque frame) scaled into a new opaque
    // picture of `pixels` size at the scale; none for an empty frame or size.
    gfx::ImagePtr drawImage(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                            const gfx::Rect& from, gfx::Size pixels, double scale = 1) const;

  private:
    KTSharedContext() = default;
};
