#pragma once

#include <string>

namespace av {

inline constexpr const char* kVideoCodecH264 = "avc1";
inline constexpr const char* kVideoProfileLevelH264Main31 = "H264_Main_3_1";
inline constexpr const char* kVideoProfileLevelH264HighAutoLevel = "H264_High_AutoLevel";

// What a movie writer's video input encodes: H.264 at a size, with an
// average bit rate, a longest distance between key frames and a profile and
// level. 0 or empty leaves a value to the encoder.
struct VideoSettings {
    std::string codec = kVideoCodecH264;
    int width = 0;
    int height = 0;
    long averageBitRate = 0;      // bits per second
    int maxKeyFrameInterval = 0;  // frames
    std::string profileLevel;
};

}  // namespace av
