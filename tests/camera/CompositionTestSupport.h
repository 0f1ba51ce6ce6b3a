#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/ZVRemix.h"
#include "platform/av/Asset.h"
#include "platform/av/PipelineFilter.h"
#include "platform/graphics/Color.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"

namespace camtest {

// Counts the frames a camera pipeline delivers to it.
struct FrameCounter : av::PipelineTarget {
    std::atomic<int> frames{0};
    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>&, av::MediaTime) override {
        ++frames;
    }
};

// Remixes made of generated clips and voices, with the app's own "silence"
// effect, "watermark" sticker and named images beside the test's effects.
class CompositionTest : public RemixTest {
  protected:
    CompositionTest();

    struct Clips {
        std::vector<double> seconds;
        bool voices = true;
        int side = 32;
        int framesPerSecond = 10;
        std::optional<gfx::Color> solid = std::nullopt;
        double voiceFrequency = 440;
        double voiceAmplitude = 0.3;
    };
    // A saved remix of the clips, each with its voice (a tone as long as the
    // clip) unless told otherwise.
    std::shared_ptr<ZVRemix> remixOf(const Clips& clips);
    // A sound effect of the test's catalogue: a tone in "sound.mp3".
    std::shared_ptr<ZVSoundItem> soundEffect(double at, double seconds, double volume,
                                             double bgvolume, double frequency = 1000,
                                             double amplitude = 0.3);
    // A sticker of four 40 × 40 frames; with a sound when asked.
    std::shared_ptr<ZVImageItem> sticker(double at, double seconds, bool withSound,
                                         double volume = 0.6, double bgvolume = 0.5);
    std::shared_ptr<ZVTitleItem> subtitle(const std::string& text, double at, double seconds);
    // A voice preset of the given speed, or the app's own by id.
    void setSpeed(ZVRemix& remix, double speed);

    TestBundle bundle;
    zvtest::NamedImages images;

  private:
    int made_ = 0;
};

// Opens an export of a remix, checking it holds one square 480-point H.264
// picture (MPEG-4 Visual where the build lacks libx264) of the given length
// and AAC sound; none when the file does not open.
std::shared_ptr<av::Asset> openSquareExport(const std::string& path, double seconds,
                                            double tolerance);

}  // namespace camtest
