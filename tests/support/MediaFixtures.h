#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace gfx {
class Image;
}

namespace zvtest {

// Media made at test time with FFmpeg's libraries. Each returns the path it
// wrote; a fixture that cannot be made fails the running test.

// 16-bit linear PCM WAV holding a sine tone (amplitude 0 gives silence).
std::filesystem::path makeToneWav(const std::filesystem::path& path, double seconds = 1.0,
                                  int sampleRate = 16000, int channels = 1,
                                  double frequency = 440.0, double amplitude = 0.5);

// A tone in any container FFmpeg writes, with the encoder named ("mp3" and
// "libmp3lame", "adts" and "aac"…).
std::filesystem::path makeToneFile(const std::filesystem::path& path, const char* muxer,
                                   const char* encoder, double seconds = 1.0,
                                   int sampleRate = 44100, int channels = 1);

struct VideoFixture {
    int width = 160;
    int height = 120;
    double seconds = 2.0;
    int framesPerSecond = 25;
    bool withAudio = true;  // an AAC tone track, 44.1 kHz mono
    // Display rotation, degrees clockwise, stored as the track's display matrix.
    int rotation = 0;
    // Each frame's bottom half carries its index (see readFrameMark).
    bool marksFrames = false;
    // The index ahead of the samples, so the file plays as it downloads.
    bool fastStart = false;
    // Every picture one colour instead of the pattern, its first `bandRows`
    // rows another.
    std::optional<gfx::Color> solid = std::nullopt;
    int bandRows = 0;
    gfx::Color band = gfx::Color::whiteColor();
    double toneFrequency = 440;
    int audioSampleRate = 44100;
};

// An MPEG-4 file with H.264 video (MPEG-4 Visual where the build lacks
// libx264). Each frame is black with a white top-left quarter, so a picture
// shows which way up it is.
std::filesystem::path makeVideo(const std::filesystem::path& path,
                                const VideoFixture& options = {});

// The index a marked frame carries (eight bars across its bottom half, white
// for a one, the highest bit on the left), read from a picture of it turned
// clockwise by `rotation` degrees; -1 when the picture is not such a frame.
int readFrameMark(const gfx::Image& picture, int rotation = 0);

// The RMS level (0 silence … 1 full scale) of each window of a file's audio,
// mixed to mono; empty when the file cannot be read.
std::vector<double> levelsPerWindow(const std::filesystem::path& path, double windowSeconds);

// A stretch of a file's audio that should be loud (RMS above 0.1) or quiet
// (below 0.01), in seconds.
struct LevelSpan {
    double from, to;
    bool loud;
};
// Checks every half-second window that lies inside a span.
void expectLevels(const std::filesystem::path& path, const std::vector<LevelSpan>& spans);

// Per pixel, how far two pictures differ over a region (0 same … 1
// opposite); with mirrorB the second is turned upside down within the region.
double pictureDifference(const gfx::Image& a, const gfx::Image& b, const gfx::Rect& region,
                         bool mirrorB = false);

// A small JPEG of a solid orange, encoded by the graphics layer.
std::filesystem::path makeJpeg(const std::filesystem::path& path, int width = 64, int height = 48);

// What a movie file holds, read with FFmpeg's libraries.
struct MovieProbe {
    bool opened = false;
    std::string brand;  // the file-type box's major brand: "qt  " for QuickTime
    double duration = 0;
    // The first video stream.
    std::string videoCodec;
    int width = 0, height = 0;
    int profile = -1, level = -1;  // FFmpeg's numbers: H.264 Main is 77, level 3.1 is 31
    int frames = 0;
    int maxKeyFrameGap = 0;   // the most frames from one key frame to the next (or the end)
    double videoBitRate = 0;  // bits per second of the video packets
    // The first audio stream; empty when there is none.
    std::string audioCodec;
};
MovieProbe probeMovie(const std::filesystem::path& path);

}  // namespace zvtest
