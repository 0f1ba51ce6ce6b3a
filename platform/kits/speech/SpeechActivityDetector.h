#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kits {

// Finds speech in a stream of mono 16-bit PCM by frame energy against a
// tracked noise floor. Times are of the audio fed, in milliseconds.
class SpeechActivityDetector {
  public:
    explicit SpeechActivityDetector(int sampleRate);

    void feed(std::span<const std::int16_t> samples);

    bool speechStarted() const { return speechStarted_; }
    double audioMs() const { return frames_ * kFrameMs; }
    // Silence since the last voiced frame after speech began (0 before).
    double trailingSilenceMs() const { return speechStarted_ ? silentFrames_ * kFrameMs : 0; }

  private:
    static constexpr double kFrameMs = 10;
    void frame(double energyDb);

    std::size_t frameSize_;
    std::vector<std::int16_t> pending_;
    long frames_ = 0;
    double noiseFloorDb_ = 0;
    bool haveFloor_ = false;
    int voicedRun_ = 0;
    long silentFrames_ = 0;
    bool speechStarted_ = false;
};

}  // namespace kits
