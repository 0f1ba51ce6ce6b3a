#include "platform/av/ImageGenerator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/av/MediaError.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

using av::Asset;
using av::ImageGenerator;
using av::MediaTime;

// The fixture's frames: black with a white top-left quarter (video levels,
// so "white" is bright rather than exactly 1).
bool bright(const gfx::Color& c) {
    return c.r > 0.85 && c.g > 0.85 && c.b > 0.85;
}
bool dark(const gfx::Color& c) {
    return c.r < 0.15 && c.g < 0.15 && c.b < 0.15;
}

class ImageGeneratorTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<Asset> video(int rotation = 0) {
        zvtest::VideoFixture fixture;
        fixture.rotation = rotation;
        fixture.withAudio = false;
        auto path =
            zvtest::makeVideo(home.path() / ("clip" + std::to_string(rotation) + ".mp4"), fixture);
        auto asset = Asset::open(path.string());
        EXPECT_TRUE(asset);
        return asset;
    }
};

TEST_F(ImageGeneratorTest, StillAtATimeIsTheFrameOnScreen) {
    ImageGenerator generator(video());
    MediaTime actual;
    foundation::Error err;
    auto image = generator.copyImage(MediaTime::make(900, 600), &actual, &err);
    ASSERT_TRUE(image) << err.text;
    EXPECT_EQ(image->size(), (gfx::Size{160, 120}));
    // 25 frames a second: the frame of 1.48 s is showing at 1.5 s.
    EXPECT_LE(actual.seconds(), 1.5);
    EXPECT_GT(actual.seconds(), 1.5 - 0.04);
    EXPECT_TRUE(bright(image->colorAt(20, 20)));
    EXPECT_TRUE(dark(image->colorAt(140, 100)));

    // Past the end: the last frame.
    ASSERT_TRUE(generator.copyImage(MediaTime::make(10, 1), &actual));
    EXPECT_NEAR(actual.seconds(), 1.96, 0.002);
}

TEST_F(ImageGeneratorTest, OneGeneratorServesSeveralThreadsAtOnce) {
    // A thumbnail strip asks for its stills in parallel: each caller gets the
    // frame of its own time.
    ImageGenerator generator(video());
    const double times[] = {0.1, 0.6, 1.1, 1.6};
    struct Still {
        gfx::ImagePtr image;
        MediaTime actual;
    };
    std::vector<Still> stills(std::size(times));
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < std::size(times); ++i)
            threads.emplace_back([&, i] {
                stills[i].image =
                    generator.copyImage(MediaTime::fromSeconds(times[i], 600), &stills[i].actual);
            });
    }
    for (std::size_t i = 0; i < std::size(times); ++i) {
        ASSERT_TRUE(stills[i].image) << times[i];
        EXPECT_LE(stills[i].actual.seconds(), times[i] + 1e-9);
        EXPECT_GT(stills[i].actual.seconds(), times[i] - 0.04);
        EXPECT_TRUE(bright(stills[i].image->colorAt(20, 20)));
    }
}

TEST_F(ImageGeneratorTest, PreferredTransformTurnsThePictureUpright) {
    struct Case {
        int rotation;
        bool applies;
        gfx::Size size;
        int brightX, brightY;  // inside the white quarter as shown
    };
    const Case cases[] = {
        {90, true, {120, 160}, 100, 20},    // top-left quarter turned to the top right
        {90, false, {160, 120}, 20, 20},    // stored pixels as they are
        {180, true, {160, 120}, 140, 100},  // to the bottom right
        {270, true, {120, 160}, 20, 140},   // to the bottom left
    };
    for (const auto& c : cases) {
        ImageGenerator generator(video(c.rotation));
        generator.setAppliesPreferredTrackTransform(c.applies);
        auto image = generator.copyImage(MediaTime::make(1, 2));
        ASSERT_TRUE(image) << c.rotation;
        EXPECT_EQ(image->size(), c.size) << c.rotation;
        EXPECT_TRUE(bright(image->colorAt(c.brightX, c.brightY))) << c.rotation << " " << c.applies;
        // The opposite corner is dark.
        EXPECT_TRUE(dark(
            image->colorAt(int(c.size.width) - 1 - c.brightX, int(c.size.height) - 1 - c.brightY)));
    }
}

TEST_F(ImageGeneratorTest, MaximumSizeAndErrors) {
    ImageGenerator generator(video(90));
    generator.setAppliesPreferredTrackTransform(true);
    generator.setMaximumSize({60, 60});
    auto image = generator.copyImage(MediaTime::zero());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (gfx::Size{45, 60}));

    auto wav = Asset::open(zvtest::makeToneWav(home.path() / "tone.wav").string());
    foundation::Error err;
    EXPECT_FALSE(ImageGenerator(wav).copyImage(MediaTime::zero(), nullptr, &err));
    EXPECT_EQ(err.code, av::kMediaErrorNoVideoTrack);
}

}  // namespace
