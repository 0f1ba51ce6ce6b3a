/*
 * Builds video and audio sample buffers, leaving the fields of the other kind empty; a video
 * buffer's duration stays invalid.
 */
#include "platform/av/SampleBuffer.h"

namespace av {

SampleBuffer SampleBuffer::video(std::shared_ptr<const gfx::PixelBuffer> pixels, MediaTime time) {
    SampleBuffer b;
    b.mediaType = MediaType::Video;
    b.presentationTime = time;
    b.imageBuffer = std::move(pixels);
    return b;
}

SampleBuffer SampleBuffer::audio(std::shared_ptr<const std::vector<float>> samples, int sampleRate,
                                 int channels, MediaTime time) {
    SampleBuffer b;
    b.mediaType = MediaType::Audio;
    b.presentationTime = time;
    b.samples = std::move(samples);
    b.sampleRate = sampleRate;
    b.channels = channels;
    // Frames over the sample rate: 960 floats in 2 channels at 48000 give 480/48000 s; a rate of 0
    // or less uses timescale 1.
    b.duration = MediaTime::make(b.frameCount(), sampleRate > 0 ? sampleRate : 1);
    return b;
}

}  // namespace av
