#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/MediaTime.h"
#include "platform/graphics/Image.h"

namespace av {

// The timescale of captured buffers' times.
inline constexpr std::int32_t kCaptureTimescale = 90000;

// One captured or filtered video frame, or one stretch of sound. Times are
// on the main run loop's clock, so pictures and sound of one capture line up.
struct SampleBuffer {
    MediaType mediaType = MediaType::Other;
    MediaTime presentationTime;
    MediaTime duration;
    // Video: 32-bit pixels in the drawing surfaces' layout (BGRA bytes on
    // this machine), opaque; shared, never changed once made.
    std::shared_ptr<const gfx::PixelBuffer> imageBuffer;
    // Audio: interleaved float samples.
    std::shared_ptr<const std::vector<float>> samples;
    int sampleRate = 0;
    int channels = 0;

    long frameCount() const {
        return samples && channels > 0 ? long(samples->size() / size_t(channels)) : 0;
    }
    static SampleBuffer video(std::shared_ptr<const gfx::PixelBuffer> pixels, MediaTime time);
    static SampleBuffer audio(std::shared_ptr<const std::vector<float>> samples, int sampleRate,
                              int channels, MediaTime time);
};

// Values of a picture's EXIF block by tag name ("PixelXDimension" → "640").
using ExifDictionary = std::map<std::string, std::string>;

}  // namespace av
