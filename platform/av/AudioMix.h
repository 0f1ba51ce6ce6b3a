#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/av/MediaTime.h"

namespace av {

// The volume of one composition track over time: each setting holds from its
// time (composition time, as played) until the next; 1 before the first.
class AudioMixInputParameters {
  public:
    static std::shared_ptr<AudioMixInputParameters> make(int trackId = 0) {
        auto p = std::make_shared<AudioMixInputParameters>();
        p->setTrackId(trackId);
        return p;
    }

    int trackId() const { return trackId_; }
    void setTrackId(int trackId) { trackId_ = trackId; }
    // Settings may come in any order; a later one at the same time wins.
    void setVolume(float volume, const MediaTime& at);
    // (time in seconds, volume) in time order.
    const std::vector<std::pair<double, float>>& volumeSteps() const { return steps_; }
    float volumeAt(double seconds) const;

  private:
    int trackId_ = 0;
    std::vector<std::pair<double, float>> steps_;
};

// How the audio tracks of a composition are mixed: the sum of the tracks,
// each at its volume, clipped. Parameters naming a track the composition
// lacks change nothing; several for one track combine in time order.
class AudioMix {
  public:
    static std::shared_ptr<AudioMix> make(
        std::vector<std::shared_ptr<AudioMixInputParameters>> parameters = {}) {
        auto mix = std::make_shared<AudioMix>();
        mix->inputParameters_ = std::move(parameters);
        return mix;
    }

    const std::vector<std::shared_ptr<AudioMixInputParameters>>& inputParameters() const {
        return inputParameters_;
    }
    void setInputParameters(std::vector<std::shared_ptr<AudioMixInputParameters>> parameters) {
        inputParameters_ = std::move(parameters);
    }
    // Every step for the track from every parameter set, merged in time order.
    AudioMixInputParameters volumesOfTrack(int trackId) const;

  private:
    std::vector<std::shared_ptr<AudioMixInputParameters>> inputParameters_;
};

}  // namespace av
