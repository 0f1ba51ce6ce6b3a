#include "platform/av/detail/Pictures.h"

#include <cstring>

namespace av::detail {

bool frameToRgba(const AVFrame* frame, int width, int height, RgbaPicture& out, SwsPtr& scaler) {
    scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                      AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGBA,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height * 4, 0);
    uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {out.stride(), 0, 0, 0};
    return sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) > 0;
}

RgbaPicture rotatePicture(const RgbaPicture& in, int degrees) {
    degrees = ((degrees % 360) + 360) % 360;
    if (degrees == 0) return in;
    RgbaPicture out;
    const bool quarter = degrees == 90 || degrees == 270;
    out.width = quarter ? in.height : in.width;
    out.height = quarter ? in.width : in.height;
    out.pixels.resize(in.pixels.size());
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int nx, ny;
            switch (degrees) {
                case 90: nx = in.height - 1 - y; ny = x; break;
                case 180: nx = in.width - 1 - x; ny = in.height - 1 - y; break;
                default: nx = y; ny = in.width - 1 - x; break;  // 270
            }
            std::memcpy(&out.pixels[size_t(ny) * out.stride() + size_t(nx) * 4],
                        &in.pixels[size_t(y) * in.stride() + size_t(x) * 4], 4);
        }
    }
    return out;
}

}  // namespace av::detail
