#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace av {

// A photo look: a 3D colour table (17 steps a side) applied with trilinear
// interpolation, in row bands on the global queue. The looks, by the names
// the platform gives its photo effects: "CIPhotoEffectNoir" monochrome with
// deep blacks, "CIPhotoEffectChrome" vivid, "CIPhotoEffectInstant" faded and
// warm, "CIPhotoEffectTransfer" aged and warm. Immutable; any thread.
class ImageFilter {
  public:
    static constexpr int kSteps = 17;

    // None for any other name.
    static std::shared_ptr<const ImageFilter> named(const std::string& name);
    static std::vector<std::string> filterNames();

    const std::string& name() const { return name_; }
    std::shared_ptr<const gfx::PixelBuffer> apply(
        const std::shared_ptr<const gfx::PixelBuffer>& frame) const;

    using Look = void (*)(double& r, double& g, double& b);
    ImageFilter(std::string name, Look look);

  private:
    std::string name_;
    // 0x00RRGGBB by (b × kSteps + g) × kSteps + r.
    std::vector<std::uint32_t> table_;
};

}  // namespace av
