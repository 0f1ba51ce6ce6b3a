#pragma once

#include <atomic>

#include "platform/av/PipelineFilter.h"

namespace av {

// Multiplies red, green and blue by their own factors (rounded, at most 255);
// all three 1 leaves frames unchanged.
class ChannelMultiplierFilter : public PipelineFilter {
  public:
    ChannelMultiplierFilter(float red = 1, float green = 1, float blue = 1);
    float red() const { return red_; }
    float green() const { return green_; }
    float blue() const { return blue_; }
    void setRed(float v) { red_ = std::max(0.0f, v); }
    void setGreen(float v) { green_ = std::max(0.0f, v); }
    void setBlue(float v) { blue_ = std::max(0.0f, v); }

    std::shared_ptr<const gfx::PixelBuffer> filtered(
        const std::shared_ptr<const gfx::PixelBuffer>& frame) override;

  private:
    std::atomic<float> red_, green_, blue_;
};

}  // namespace av
