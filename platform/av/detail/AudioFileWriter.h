#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/av/AudioFormat.h"
#include "platform/av/detail/AudioEncoder.h"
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
    bool writePacket(AVPacket* packet, foundation::Error* error);
    AudioEncoder::PacketSink sink() {
        return [this](AVPacket* p, foundation::Error* e) { return writePacket(p, e); };
    }

    std::string path_;
    AVFormatContext* output_ = nullptr;
    std::unique_ptr<CafAacFile> caf_;  // instead of output_ for AAC in CAF
    AVStream* stream_ = nullptr;
    std::unique_ptr<AudioEncoder> encoder_;
    long long framesIn_ = 0;
    bool finished_ = false;
};

// Encoder settings checked against what the build can write; the reason when not.
bool validateAudioSettings(const AudioSettings& settings, AudioFileType type, std::string* why);

}  // namespace av::detail
