#pragma once

#include <memory>

#include "platform/av/Asset.h"
#include "platform/av/MediaTime.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace av {

// Still pictures of an asset's first video track. Synchronous; it decodes,
// so callers run it off the main thread. copyImage may run on several
// threads at once: each call reads the file with a decoder of its own, on
// the calling thread alone. Set the options before sharing the generator.
class ImageGenerator {
  public:
    explicit ImageGenerator(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {}

    // Turn the picture by the track's preferred transform (upright).
    void setAppliesPreferredTrackTransform(bool on) { appliesTransform_ = on; }
    bool appliesPreferredTrackTransform() const { return appliesTransform_; }
    // The picture fits inside this size, in pixels; zero sides: no limit.
    void setMaximumSize(gfx::Size size) { maximumSize_ = size; }
    gfx::Size maximumSize() const { return maximumSize_; }

    // The frame on screen at `time`: the last one that starts at or before it
    // (the first one for earlier times, the last one past the end). None,
    // with the reason, when the asset has no video or it cannot be decoded.
    gfx::ImagePtr copyImage(MediaTime time, MediaTime* actualTime = nullptr,
                            foundation::Error* error = nullptr) const;

  private:
    std::shared_ptr<Asset> asset_;
    bool appliesTransform_ = false;
    gfx::Size maximumSize_;
};

}  // namespace av
