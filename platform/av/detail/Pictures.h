#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

// A picture in 8-bit RGBA, rows packed.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    int stride() const { return width * 4; }
};

// A decoded frame scaled to width × height as RGBA; the scaler is kept in
// `scaler` across calls.
bool frameToRgba(const AVFrame* frame, int width, int height, RgbaPicture& out, SwsPtr& scaler);

// Turned clockwise by a quarter-turn multiple.
RgbaPicture rotatePicture(const RgbaPicture& in, int clockwiseDegrees);

}  // namespace av::detail
