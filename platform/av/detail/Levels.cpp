/*
 * Turns interleaved float samples into per-channel RMS and peak levels in dBFS, clamped to the
 * -160…0 meter range.
 */
#include "platform/av/detail/Levels.h"

#include <algorithm>
#include <cmath>

namespace av::detail {

float amplitudeToDecibels(float amplitude) {
    // Zero, negative and NaN amplitudes all fail the test and read as silence. 1.0 gives 0 dB, and
    // anything louder is clamped to 0.
    if (!(amplitude > 0)) return kSilenceDecibels;
    return std::clamp(20.0f * std::log10(amplitude), kSilenceDecibels, 0.0f);
}

std::vector<ChannelLevel> measureLevels(const float* frames, long count, int channels) {
    std::vector<ChannelLevel> out(std::max(channels, 0));
    // Empty input still returns one silent entry per channel.
    if (count <= 0) return out;
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        float peak = 0;
        for (long i = 0; i < count; ++i) {
            float v = frames[size_t(i) * channels + c];
            sum += double(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        out[c].average = amplitudeToDecibels(float(std::sqrt(sum / double(count))));
        out[c].peak = amplitudeToDecibels(peak);
    }
    return out;
}

}  // namespace av::detail
