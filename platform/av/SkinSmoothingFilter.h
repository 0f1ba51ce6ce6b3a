#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/av/PipelineFilter.h"

namespace av {

// Smooths flat areas (skin) and keeps edges and features sharp: a bilateral
// filter, run across then down, whose weights fall with distance and with the
// difference in brightness from the pixel being smoothed (none across a step
// of more than √3 range sigmas). The amount (0…1) blends the smoothed picture
// over the original; 0 leaves frames unchanged.
class SkinSmoothingFilter : public PipelineFilter {
  public:
    // Pixels on each side a smoothing step reaches, and the spread of its
    // distance and brightness weights (brightness in 0…255).
    static constexpr int kRadius = 3;
    static constexpr double kSpatialSigma = 2.0;
    static constexpr double kRangeSigma = 20.0;

    explicit SkinSmoothingFilter(float amount = 1.0f);
    ~SkinSmoothingFilter() override;
    float amount() const { return amount_; }
    void setAmount(float amount);

    std::shared_ptr<const gfx::PixelBuffer> filtered(
        const std::shared_ptr<const gfx::PixelBuffer>& frame) override;

  private:
    struct Scratch;
    std::atomic<float> amount_;
    // The first pass's planes, kept from frame to frame: fresh memory costs
    // more than the smoothing.
    std::mutex scratchMutex_;
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace av
