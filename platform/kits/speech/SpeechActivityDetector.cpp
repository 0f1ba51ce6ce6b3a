#include "platform/kits/speech/SpeechActivityDetector.h"

#include <algorithm>
#include <cmath>

namespace kits {

namespace {
constexpr double kSilenceDb = -96;
// A frame is voiced when it is this loud in absolute terms and this far above
// the noise floor.
constexpr double kMinVoicedDb = -50;
constexpr double kAboveFloorDb = 12;
// The floor follows quiet frames at once and loud ones slowly.
constexpr double kFloorRisePerFrameDb = 0.02;
// Voiced frames in a row that make the start of speech (clicks do not).
constexpr int kFramesToStart = 5;
}  // namespace

SpeechActivityDetector::SpeechActivityDetector(int sampleRate)
    : frameSize_(static_cast<std::size_t>(std::max(1, sampleRate / 100))) {}

void SpeechActivityDetector::feed(std::span<const std::int16_t> samples) {
    for (std::int16_t s : samples) {
        pending_.push_back(s);
        if (pending_.size() < frameSize_) continue;
        double sum = 0;
        for (std::int16_t v : pending_) sum += static_cast<double>(v) * v;
        pending_.clear();
        double meanSquare = sum / static_cast<double>(frameSize_) / (32768.0 * 32768.0);
        frame(meanSquare > 0 ? std::max(kSilenceDb, 10 * std::log10(meanSquare)) : kSilenceDb);
    }
}

void SpeechActivityDetector::frame(double energyDb) {
    ++frames_;
    if (!haveFloor_ || energyDb < noiseFloorDb_) {
        noiseFloorDb_ = energyDb;
        haveFloor_ = true;
    } else {
        noiseFloorDb_ = std::min(energyDb, noiseFloorDb_ + kFloorRisePerFrameDb);
    }
    const bool voiced = energyDb > std::max(kMinVoicedDb, noiseFloorDb_ + kAboveFloorDb);
    if (voiced) {
        ++voicedRun_;
        silentFrames_ = 0;
        if (voicedRun_ >= kFramesToStart) speechStarted_ = true;
    } else {
        voicedRun_ = 0;
        ++silentFrames_;
    }
}

}  // namespace kits
