#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

// A picture of 32-bit pixels in native words, alpha in the top byte (the
// drawing surfaces' layout), rows packed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int strideBytes() const { return width * 4; }
};

// A decoded frame scaled to width × height; the scaler is kept in `scaler`
// across calls.
bool frameToPicture(const AVFrame* frame, int width, int height, Picture& out, SwsPtr& scaler);

// The picture scaled into a frame of the frame's size and format.
bool pictureToFrame(const Picture& in, AVFrame* out, SwsPtr& scaler);
// The same from rows of 32-bit pixels `strideBytes` apart.
bool pixelsToFrame(const std::uint8_t* pixels, int strideBytes, int width, int height, AVFrame* out,
                   SwsPtr& scaler);

// Turned clockwise by a quarter-turn multiple.
Picture rotatePicture(const Picture& in, int clockwiseDegrees);

// width × height pixels turned clockwise by a quarter-turn multiple, then
// mirrored left-right when asked, into `out` (the turned size, packed rows).
void turnPixels(const std::uint32_t* in, int width, int height, int clockwiseDegrees, bool mirror,
                std::uint32_t* out);

}  // namespace av::detail
