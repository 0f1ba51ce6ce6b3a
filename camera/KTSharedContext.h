#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// The one drawing context of the filter camera's previews, made once for the
// process (the looks' colour tables are process-wide in av::ImageFilter).
// Draws without colour management: pixels keep their values. Any thread.
class KTSharedContext {
  public:
    static KTSharedContext& shared();

    // The part `from` (pixels of the frame) scaled into a new picture of
    // `pixels` size, scale 1; none for an empty frame or size.
    gfx::ImagePtr drawImage(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                            const gfx::Rect& from, gfx::Size pixels) const;

  private:
    KTSharedContext() = default;
};
