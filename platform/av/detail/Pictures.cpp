#include "platform/av/detail/Pictures.h"

#include <algorithm>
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
    turnPixels(in.pixels.data(), in.width, in.height, degrees, false, out.pixels.data());
    return out;
}

void turnPixels(const std::uint32_t* in, int w, int h, int degrees, bool mirror,
                std::uint32_t* out) {
    degrees = ((degrees % 360) + 360) % 360;
    const bool quarter = degrees == 90 || degrees == 270;
    const int ow = quarter ? h : w, oh = quarter ? w : h;
    // Where input (0, 0) lands and how a step in x and in y moves in the output.
    long origin = 0, dx = 1, dy = ow;
    switch (degrees) {
        case 90:  // (x, y) -> (h - 1 - y, x)
            origin = h - 1, dx = ow, dy = -1;
            break;
        case 180:  // (x, y) -> (w - 1 - x, h - 1 - y)
            origin = long(oh - 1) * ow + (ow - 1), dx = -1, dy = -ow;
            break;
        case 270:  // (x, y) -> (y, w - 1 - x)
            origin = long(oh - 1) * ow, dx = -ow, dy = 1;
            break;
        default:
            break;
    }
    if (mirror) {
        // Output column c becomes ow - 1 - c.
        const long col0 = origin % ow;
        origin = origin - col0 + (ow - 1 - col0);
        if (dx == 1 || dx == -1) dx = -dx;
        if (dy == 1 || dy == -1) dy = -dy;
    }
    // Square tiles keep both the reads and the writes in cache.
    constexpr int kTile = 32;
    for (int ty = 0; ty < h; ty += kTile) {
        const int yEnd = std::min(h, ty + kTile);
        for (int tx = 0; tx < w; tx += kTile) {
            const int xEnd = std::min(w, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                const std::uint32_t* row = in + size_t(y) * w;
                long o = origin + long(y) * dy + long(tx) * dx;
                for (int x = tx; x < xEnd; ++x, o += dx) out[o] = row[x];
            }
        }
    }
}

}  // namespace av::detail
