#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

// Decodes every audio track of a file or URL and mixes them into one stream
// of interleaved float frames at the rate and channel count asked for.
class AudioDecoder {
  public:
    // rate or channels 0: those of the first audio track.
    static std::unique_ptr<AudioDecoder> open(const std::string& pathOrUrl, int sampleRate,
                                              int channels, foundation::Error* error,
                                              const std::atomic<bool>* interrupt = nullptr);
    ~AudioDecoder();

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    int trackCount() const { return int(tracks_.size()); }
    // The container's figure in seconds; 0 when it does not say.
    double duration() const;
    // The duration is a guess from the bit rate (a plain MP3, an ADTS stream).
    bool durationIsEstimate() const;
    AVFormatContext* input() const { return input_.get(); }

    // Up to maxFrames frames into dst; 0 at the end; -1 on a decode or read
    // error (error set).
    long read(float* dst, long maxFrames, foundation::Error* error);
    bool seek(double seconds);

  private:
    struct Track;
    AudioDecoder() = default;
    bool pump(foundation::Error* error);
    void finishAll();
    void convertInto(Track& t, const AVFrame* frame);
    long available() const;
    bool allFinished() const;
    void applyPacketTable(const std::string& pathOrUrl);

    InputPtr input_;
    std::vector<std::unique_ptr<Track>> tracks_;
    PacketPtr packet_;
    FramePtr frame_;
    std::vector<float> scratch_;
    std::vector<float> mix_;
    int rate_ = 0;
    int channels_ = 0;
    double exactDuration_ = 0;
    const std::atomic<bool>* interrupt_ = nullptr;
};

// The exact duration of a local file's audio in seconds, from its packets;
// negative when it cannot be read.
double scanAudioDuration(const std::string& pathOrUrl);

// Float to signed 16-bit with clipping.
void floatToInt16(const float* in, std::int16_t* out, std::size_t count);
void int16ToFloat(const std::int16_t* in, float* out, std::size_t count);

}  // namespace av::detail
