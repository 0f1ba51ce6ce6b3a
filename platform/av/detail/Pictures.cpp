#include "platform/av/detail/Pictures.h"

#include <cstring>

namespace av::detail {

bool frameToPicture(const AVFrame* frame, int width, int height, Picture& out, SwsPtr& scaler) {
    // RGB32 is alpha-red-green-blue in a native word, whatever the byte order.
    scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                      AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB32,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    // The scaler writes whole vector blocks past a row's end: it gets padded rows.
    FramePtr padded = makeFrame();
    padded->format = AV_PIX_FMT_RGB32;
    padded->width = width;
    padded->height = height;
    if (av_frame_get_buffer(padded.get(), 0) < 0) return false;
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, padded->data,
                  padded->linesize) <= 0)
        return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&out.pixels[size_t(y) * width],
                    padded->data[0] + size_t(y) * padded->linesize[0], size_t(width) * 4);
    return true;
}

bool pictureToFrame(const Picture& in, AVFrame* out, SwsPtr& scaler) {
    return pixelsToFrame(reinterpret_cast<const std::uint8_t*>(in.pixels.data()), in.strideBytes(),
                         in.width, in.height, out, scaler);
}

bool pixelsToFrame(const std::uint8_t* pixels, int strideBytes, int width, int height, AVFrame* out,
                   SwsPtr& scaler) {
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, AV_PIX_FMT_RGB32, out->width,
                                      out->height, AVPixelFormat(out->format), SWS_BICUBIC, nullptr,
                                      nullptr, nullptr));
    if (!scaler) return false;
    // Padded rows for the scaler's reads too.
    FramePtr padded = makeFrame();
    padded->format = AV_PIX_FMT_RGB32;
    padded->width = width;
    padded->height = height;
    if (av_frame_get_buffer(padded.get(), 0) < 0) return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(padded->data[0] + size_t(y) * padded->linesize[0],
                    pixels + size_t(y) * strideBytes, size_t(width) * 4);
    return sws_scale(scaler.get(), padded->data, padded->linesize, 0, height, out->data,
                     out->linesize) > 0;
}

Picture rotatePicture(const Picture& in, int degrees) {
    degrees = ((degrees % 360) + 360) % 360;
    if (degrees == 0) return in;
    Picture out;
    const bool quarter = degrees == 90 || degrees == 270;
    out.width = quarter ? in.height : in.width;
    out.height = quarter ? in.width : in.height;
    out.pixels.resize(in.pixels.size());
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int nx, ny;
            switch (degrees) {
                case 90:
                    nx = in.height - 1 - y;
                    ny = x;
                    break;
                case 180:
                    nx = in.width - 1 - x;
                    ny = in.height - 1 - y;
                    break;
                default:
                    nx = y;
                    ny = in.width - 1 - x;
                    break;  // 270
            }
            out.pixels[size_t(ny) * out.width + nx] = in.pixels[size_t(y) * in.width + x];
        }
    }
    return out;
}

}  // namespace av::detail
