#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AudioFormat.h"
#include "platform/av/detail/CafFile.h"
#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

// Encodes interleaved float frames into a file: linear PCM or AAC in the
// container asked for, resampling from the input's rate and channel count.
class AudioFileWriter {
public:
    static std::unique_ptr<AudioFileWriter> open(const std::string& path, AudioFileType type,
                                                 const AudioSettings& settings, int inputRate,
                                                 int inputChannels, foundation::Error* error);
    ~AudioFileWriter();

    bool write(const float* frames, long count, foundation::Error* error);
    // Flushes the encoder and closes the file; the file is complete after it.
    bool finish(foundation::Error* error);
    long long framesWritten() const { return framesIn_; }

private:
    AudioFileWriter() = default;
    bool encodeFifo(bool flushAll, foundation::Error* error);
    bool sendFrame(AVFrame* frame, foundation::Error* error);

    std::string path_;
    AVFormatContext* output_ = nullptr;
    std::unique_ptr<CafAacFile> caf_;  // instead of output_ for AAC in CAF
    CodecPtr codec_;
    AVStream* stream_ = nullptr;
    SwrPtr swr_;
    FifoPtr fifo_;
    FramePtr frame_;
    PacketPtr packet_;
    std::vector<uint8_t*> planes_;
    int frameSize_ = 1024;
    int inputRate_ = 0;
    int inputChannels_ = 0;
    int64_t nextPts_ = 0;
    long long framesIn_ = 0;
    bool finished_ = false;
};

// Encoder settings checked against what the build can write; the reason when not.
bool validateAudioSettings(const AudioSettings& settings, AudioFileType type, std::string* why);

}  // namespace av::detail
