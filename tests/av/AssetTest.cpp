/*
 * Checks what Asset::open reports for generated media files: duration, tracks and their
 * properties, the transform derived from rotation metadata, a WAV opened through a file URL, and
 * files that are not media at all. Each fixture file is written under the fixture's home directory
 * before it is opened.
 */
#include "platform/av/Asset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/av/MediaError.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

using av::Asset;
using av::MediaType;

class AssetTest : public zvtest::PlatformTest {};

TEST_F(AssetTest, ReportsTracksOfAVideo) {
    const auto mp4 = zvtest::makeVideo(home.path() / "clip.mp4");
    foundation::Error err;
    auto asset = Asset::open(mp4.string(), &err);
    ASSERT_TRUE(asset) << err.text;
    // The container duration only needs to be within 30 ms of the two seconds the fixture was
    // asked for.
    EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.03);
    ASSERT_EQ(asset->tracks().size(), 2u);

    const av::AssetTrack* video = asset->firstTrack(MediaType::Video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->naturalSize, (gfx::Size{160, 120}));
    EXPECT_FLOAT_EQ(video->nominalFrameRate, 25.0f);
    EXPECT_TRUE(video->preferredTransform.isIdentity());
    EXPECT_NEAR(video->timeRange.duration.seconds(), 2.0, 0.001);
    EXPECT_EQ(video->timeRange.start, av::MediaTime::zero());

    const av::AssetTrack* audio = asset->firstTrack(MediaType::Audio);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codecName, "aac");
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channelCount, 1);
    // The audio track may run up to one AAC frame long or short: 1024 samples at 44100 Hz, about
    // 23 ms.
    EXPECT_NEAR(audio->timeRange.duration.seconds(), 2.0, 1024.0 / 44100);
}

TEST_F(AssetTest, RotationBecomesThePreferredTransform) {
    struct Case {
        int rotation;
        gfx::AffineTransform transform;
        gfx::Size display;
    };
    // A 160 × 120 picture; the transform puts the turned picture at the origin.
    const Case cases[] = {
        {90, {0, 1, -1, 0, 120, 0}, {120, 160}},
        {180, {-1, 0, 0, -1, 160, 120}, {160, 120}},
        {270, {0, -1, 1, 0, 0, 160}, {120, 160}},
    };
    // At 90 and 270 degrees width and height swap, so the 160 × 120 picture displays as 120 × 160.
    // At 180 degrees the size is unchanged. Each case is a short, silent clip.
    for (const auto& c : cases) {
        zvtest::VideoFixture fixture;
        fixture.rotation = c.rotation;
        fixture.seconds = 0.2;
        fixture.withAudio = false;
        const auto path =
            zvtest::makeVideo(home.path() / ("r" + std::to_string(c.rotation) + ".mp4"), fixture);
        auto asset = Asset::open(path.string());
        ASSERT_TRUE(asset);
        const auto* video = asset->firstTrack(MediaType::Video);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->preferredTransform, c.transform) << c.rotation;
        EXPECT_EQ(video->displaySize(), c.display) << c.rotation;
        EXPECT_FALSE(asset->firstTrack(MediaType::Audio));  // a missing track is no error
        EXPECT_TRUE(asset->tracks(MediaType::Audio).empty());
    }
}

TEST_F(AssetTest, AudioFileHasNoVideoTrack) {
    const auto wav = zvtest::makeToneWav(home.path() / "tone.wav");
    auto asset = Asset::open("file://" + wav.string());
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->isLocal());
    EXPECT_EQ(asset->formatName(), "wav");
    // The duration is compared exactly as a MediaTime, not with a tolerance in seconds.
    EXPECT_EQ(asset->duration(), av::MediaTime::make(16000, 16000));
    EXPECT_EQ(asset->firstTrack(MediaType::Video), nullptr);
}

TEST_F(AssetTest, NonMediaIsAClearError) {
    // Both files carry the .mp4 extension, one holding a JPEG and one holding JSON text, so the
    // extension alone must not make them count as media.
    const auto jpeg = zvtest::makeJpeg(home.path() / "cover.mp4");  // a picture is no video
    const auto text = home.path() / "clip.mp4";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is opened.
    std::ofstream(text) << "{\"status\":0}";
    for (const auto& path : {text, jpeg}) {
        foundation::Error err;
        EXPECT_FALSE(Asset::open(path.string(), &err)) << path;
        EXPECT_EQ(err.code, av::kMediaErrorNotMedia) << path << ": " << err.text;
    }
}

}  // namespace
