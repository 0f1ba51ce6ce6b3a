#pragma once

#include <vector>

namespace av::detail {

// Power of one channel over a block, in decibels full scale, -160…0 as the
// platform reports meters.
struct ChannelLevel {
    float average = -160.0f;  // RMS
    float peak = -160.0f;
};

inline constexpr float kSilenceDecibels = -160.0f;

float amplitudeToDecibels(float amplitude);

// Levels of `frames` interleaved frames, one entry per channel.
std::vector<ChannelLevel> measureLevels(const float* frames, long count, int channels);

}  // namespace av::detail
