#pragma once

#include <functional>
#include <memory>

#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

// One audio encoder fed with interleaved float frames at any rate and channel
// count; it converts them to its own format and hands out packets with
// timestamps in 1/sampleRate.
class AudioEncoder {
  public:
    using PacketSink = std::function<bool(AVPacket* packet, foundation::Error* error)>;

    static std::unique_ptr<AudioEncoder> open(const AVCodec* codec, int sampleRate, int channels,
                                              long bitRate, bool globalHeader, int inputRate,
                                              int inputChannels, foundation::Error* error);

    AVCodecContext* context() const { return codec_.get(); }
    bool write(const float* frames, long count, const PacketSink& sink, foundation::Error* error);
    // The resampler's tail, the last short frame and the encoder's delay.
    bool finish(const PacketSink& sink, foundation::Error* error);
    long long framesEncoded() const { return nextPts_; }

  private:
    AudioEncoder() = default;
    bool convert(const float* frames, long count, foundation::Error* error);
    bool encodeFifo(bool flushAll, const PacketSink& sink, foundation::Error* error);
    bool send(AVFrame* frame, const PacketSink& sink, foundation::Error* error);

    CodecPtr codec_;
    SwrPtr swr_;
    FifoPtr fifo_;
    FramePtr frame_;
    PacketPtr packet_;
    int frameSize_ = 1024;
    long long nextPts_ = 0;
};

// Whether FFmpeg's AAC encoder takes the sample rate as it is.
bool aacEncoderTakesRate(int rate);

}  // namespace av::detail
