#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/foundation/Error.h"

namespace av::detail {

class TrackReader;

// The audio tracks of a composition, read forward as one stream of
// interleaved float frames: every segment decoded and resampled to one rate
// and channel count, scaled segments stretched keeping their pitch, each
// track at its volume of the mix, the sum clipped, gaps silent.
class CompositionAudioMixer {
  public:
    // From `startSeconds` of the composition. None (error set) for a
    // composition without audio or a source that cannot be opened.
    static std::unique_ptr<CompositionAudioMixer> open(const MutableComposition& composition,
                                                       const AudioMix* mix, double startSeconds,
                                                       const std::atomic<bool>& cancelled,
                                                       foundation::Error* error);
    ~CompositionAudioMixer();

    // The first source's rate where AAC takes it (else 44100); the most
    // channels of any source, up to two.
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // The next `count` frames into out (count × channels floats).
    bool read(float* out, long count, foundation::Error* error);

  private:
    CompositionAudioMixer() = default;
    int rate_ = 0, channels_ = 1;
    long long position_ = 0;  // output frames from the composition's start
    std::vector<std::unique_ptr<TrackReader>> readers_;
    std::vector<AudioMixInputParameters> volumes_;
    std::vector<float> scratch_;
};

struct CompositionAudioOutput {
    std::string path;  // written here (the caller renames it into place)
    const char* muxer = "ipod";
    long bitRatePerChannel = 64000;
    TimeRange range;  // invalid: the whole composition
};

// Renders the mixed audio of a composition into one AAC file. False (error
// set) for a composition without audio, a source that cannot be read, or a
// failed write. Runs on the calling thread.
bool renderCompositionAudio(const MutableComposition& composition, const AudioMix* mix,
                            const CompositionAudioOutput& output,
                            const std::atomic<bool>& cancelled, std::atomic<float>& progress,
                            foundation::Error* error);

}  // namespace av::detail
