#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/av/AudioFormat.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"

namespace av {

// Converts any readable audio file (all its audio tracks mixed) into a new
// file: AAC in M4A, CAF or ADTS, or linear PCM in WAV or CAF, at the rate and
// channel count asked for. An existing file at the output path is replaced.
class AudioConverter : public std::enable_shared_from_this<AudioConverter> {
  public:
    enum class Status { Waiting, Converting, Completed, Failed, Cancelled };
    using Completion = std::function<void(Status, const std::optional<foundation::Error>&)>;

    static std::shared_ptr<AudioConverter> make(std::string inputPath, std::string outputPath,
                                                AudioSettings settings, AudioFileType type);

    // On the calling thread.
    Status convert(foundation::Error* error = nullptr);
    // On `queue`; the completion runs there too, once.
    void convertAsync(foundation::DispatchQueue& queue, Completion completion);
    // A running conversion stops at its next block and removes its output.
    void cancel();

    Status status() const;
    // 0…1 of the input's duration.
    double progress() const;
    std::optional<foundation::Error> error() const;

    AudioConverter(std::string inputPath, std::string outputPath, AudioSettings settings,
                   AudioFileType type);
    ~AudioConverter();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace av
