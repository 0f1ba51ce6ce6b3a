/*
 * Keeps each track's volume steps sorted by time and answers a volume query by scanning them. The
 * mix merges every parameter set for a track by re-inserting each step.
 */
#include "platform/av/AudioMix.h"

#include <algorithm>

namespace av {

void AudioMixInputParameters::setVolume(float volume, const MediaTime& at) {
    const double t = at.isValid() ? at.seconds() : 0;
    // After every step at or before t: equal times keep the order they were set in.
    auto pos = std::upper_bound(steps_.begin(), steps_.end(), t,
                                [](double v, const auto& step) { return v < step.first; });
    steps_.insert(pos, {t, volume});
}

float AudioMixInputParameters::volumeAt(double seconds) const {
    float v = 1.0f;
    for (const auto& [t, volume] : steps_) {
        if (t > seconds) break;
        v = volume;
    }
    return v;
}

AudioMixInputParameters AudioMix::volumesOfTrack(int trackId) const {
    AudioMixInputParameters merged;
    merged.setTrackId(trackId);
    for (const auto& p : inputParameters_) {
        // Null entries are skipped. At equal times, sets later in the list win, because insertion
        // goes after equal times.
        if (!p || p->trackId() != trackId) continue;
        for (const auto& [t, volume] : p->volumeSteps())
            merged.setVolume(volume, MediaTime::fromSeconds(t, 48000));
    }
    return merged;
}

}  // namespace av
