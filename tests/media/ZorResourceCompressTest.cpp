/*
 * Exercises resource compression for pictures, recordings and videos, plus the size-bounded JPEG
 * helpers. The static compress calls take a path or data together with a type number. These tests
 * use 1 for pictures, 2 for recordings, and 3 or 4 for videos, and each call's single value or
 * error is collected in an Outcome once the work has run. Successful outputs land in per-kind
 * cache directories, and the picture test reads its output back through the resource manager's
 * URL-to-path lookup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/ZVDirectoryManager.h"
#include "media/CWAImgCompressUtil.h"
#include "media/ZorResourceCompress.h"
#include "media/ZorResourceManager.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;
using mediatest::MediaTest;
using mediatest::Outcome;

// Pixels of noise, which JPEG cannot squeeze.
gfx::ImagePtr noise(int width, int height) {
    gfx::PixelBuffer buffer(width, height);
    // The fixed seed makes every run draw the same pixels; each pixel is fully opaque with random
    // colour bits, so JPEG keeps the image large.
    std::mt19937 random(7);
    for (auto& p : buffer.pixels) p = 0xff000000u | (random() & 0xffffffu);
    return gfx::Image::fromPixels(std::move(buffer));
}

std::string bytesOf(const std::vector<std::uint8_t>& data) {
    return std::string(data.begin(), data.end());
}

class ZorResourceCompressTest : public MediaTest {
  protected:
    ZorResourceCompressTest() { ZorResourceManager::sharedInstance().recovery(); }
};

TEST_F(ZorResourceCompressTest, PictureDataIsScaledToTheLongerSideAndRegistered) {
    const auto jpeg = zvtest::makeJpeg(home.path() / "small.jpg", 200, 100);
    std::optional<std::string> url;
    std::string path;
    bool done = false;
    // Type 1 compresses picture data; the callback receives the URL the result was registered
    // under and its local file path.
    ZorResourceManager::sharedInstance().compressResourceWithData(
        *foundation::FileManager::readFile(jpeg), 1,
        [&](std::optional<std::string> u, std::string p) {
            url = u;
            path = p;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(waitFor([&] { return done; }));
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image);
    // The 200×100 source is scaled so that its longer side becomes 1024, keeping the 2:1 ratio,
    // which gives 1024×512.
    EXPECT_EQ(image->size().width, 1024);
    EXPECT_EQ(image->size().height, 512);
    EXPECT_NE(path.find("/ZorCache/image/localRes/"), std::string::npos);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->starts_with("http://image.zorvel.invalid/"));
    // The URL maps back to the same local file.
    EXPECT_EQ(ZorResourceManager::sharedInstance().getLocalPathFromUrl(url), path);
}

TEST_F(ZorResourceCompressTest, UnreadablePicturesFail) {
    Outcome file, data;
    ZorResourceCompress::compress(writeFile("bad.jpg", "not a picture"), 1, file.onValue(),
                                  file.onError());
    ZorResourceCompress::compressWithNSData("not a picture", 1, data.onValue(), data.onError());
    ASSERT_TRUE(waitFor([&] { return file.done() && data.done(); }));
    for (const auto* o : {&file, &data}) {
        ASSERT_TRUE(o->error());
        // The path route and the data route fail the same way, with the picture error text and
        // code -1.
        EXPECT_EQ(o->error()->text, "ZorImageResourceCompress");
        EXPECT_EQ(o->error()->code, -1);
    }
}

TEST_F(ZorResourceCompressTest, RecordingBecomesMp3AtItsOwnRateWithItsLengthMarked) {
    struct Case {
        std::string caf;
        av::PcmFormat format;
        double seconds;
    };
    // The mono case runs at 16 kHz and the stereo one at 44.1 kHz; the third case is bigEndianCopy
    // of the stereo file and must give the same result.
    const av::PcmFormat mono{16000, 1, av::SampleType::Int16};
    const av::PcmFormat stereo{44100, 2, av::SampleType::Int16};
    const std::string music = recording(1.5, "stereo.caf", stereo);
    const Case cases[] = {
        {recording(8.75), mono, 8.75},
        {music, stereo, 1.5},
        {bigEndianCopy(music, "big-endian.caf"), stereo, 1.5},
    };
    for (const auto& c : cases) {
        Outcome o;
        ZorResourceCompress::compress(c.caf, 2, o.onValue(), o.onError());
        ASSERT_TRUE(waitFor([&] { return o.done(); }));
        ASSERT_FALSE(o.error()) << c.caf;
        const std::string path = o.values().at(0);
        EXPECT_TRUE(path.ends_with(".m4a"));  // MP3 bytes under the name the server expects
        auto info = av::AudioFile::info(path);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->codecName, "mp3");
        // The output keeps the input's own rate and channel count instead of one fixed format.
        EXPECT_EQ(info->sampleRate, c.format.sampleRate);
        EXPECT_EQ(info->channels, c.format.channels);
        // The tag frame gives players the length, and decoders the encoder's
        // delay and padding to cut: every sample comes back, no more.
        const std::string mp3 = *foundation::FileManager::readFile(path);
        const std::string first = mp3.substr(0, 200);
        EXPECT_TRUE(first.find("Info") != std::string::npos ||
                    first.find("Xing") != std::string::npos);
        EXPECT_NE(first.find("LAME"), std::string::npos);
        // Players count whole frames, the encoder's delay and padding included.
        EXPECT_NEAR(info->duration, c.seconds, 0.15) << c.caf;
        auto decoded = av::AudioFile::readPcm(path, c.format);
        ASSERT_TRUE(decoded);
        // Decoding back at the input format must give exactly seconds × rate frames: 140000 for
        // 8.75 s at 16 kHz and 66150 for 1.5 s at 44.1 kHz.
        EXPECT_EQ(decoded->frameCount(), static_cast<std::size_t>(c.seconds * c.format.sampleRate))
            << c.caf;
    }
}

TEST_F(ZorResourceCompressTest, RecordingWithout16BitPcmFails) {
    // Every input from recordingsOfOtherSamples must fail with the audio error text.
    for (const auto& input : recordingsOfOtherSamples()) {
        Outcome o;
        ZorResourceCompress::compress(input.path, 2, o.onValue(), o.onError());
        ASSERT_TRUE(waitFor([&] { return o.done(); }));
        ASSERT_TRUE(o.error()) << input.what;
        EXPECT_EQ(o.error()->text, "ZorAudioResourceCompress");
    }
}

TEST_F(ZorResourceCompressTest, OtherAudioIsTakenAsStereoPcmBehindAHeader) {
    // 4096 header bytes, then one second of 44.1 kHz stereo.
    std::string raw(4096 + 44100 * 4, '\0');
    Outcome o;
    ZorResourceCompress::compress(writeFile("voice.raw", raw), 2, o.onValue(), o.onError());
    ASSERT_TRUE(waitFor([&] { return o.done(); }));
    ASSERT_FALSE(o.error());
    auto info = av::AudioFile::info(o.values().at(0));
    ASSERT_TRUE(info);
    // The raw file carries no format of its own, so the 44.1 kHz stereo seen here is what the
    // compressor took it to be: 4096 header bytes plus 44100 frames of 4 bytes, 180496 bytes in
    // all.
    EXPECT_EQ(info->sampleRate, 44100);
    EXPECT_EQ(info->channels, 2);

    Outcome missing;
    ZorResourceCompress::compress((home.path() / "none.caf").string(), 2, missing.onValue(),
                                  missing.onError());
    ASSERT_TRUE(waitFor([&] { return missing.done(); }));
    // A path to a file that does not exist fails as well.
    EXPECT_TRUE(missing.error());
}

TEST_F(ZorResourceCompressTest, VideoExportsToMpeg4OrFailsLeavingNothing) {
    const auto video = zvtest::makeVideo(home.path() / "clip.mp4", {.seconds = 1.0});
    Outcome o;
    ZorResourceCompress::compress(video.string(), 4, o.onValue(),
                                  o.onError());  // any other type: video
    ASSERT_TRUE(waitFor([&] { return o.done(); }));
    ASSERT_FALSE(o.error()) << o.error()->text;
    EXPECT_TRUE(o.values().at(0).ends_with(".mp4"));
    // A video result goes under the video cache's local resource directory with an .mp4 name and
    // must open as an asset.
    EXPECT_NE(o.values().at(0).find("/ZorCache/video/localRes/"), std::string::npos);
    EXPECT_TRUE(av::Asset::open(o.values().at(0)));

    // The cache listing is taken before the failing export, so the test can show that a failure
    // leaves no file behind.
    const std::string dir = ZVDirectoryManager::sharedDirectoryManager().videoCacheDirectory(false);
    const auto before = foundation::FileManager::contentsOfDirectory(dir);
    Outcome bad;
    ZorResourceCompress::compress(writeFile("bad.mp4", "no video"), 3, bad.onValue(),
                                  bad.onError());
    ASSERT_TRUE(waitFor([&] { return bad.done(); }));
    ASSERT_TRUE(bad.error());
    // The video error text is compared exactly as the compressor spells it.
    EXPECT_EQ(bad.error()->text, "ZorVideoResouceCompress");
    EXPECT_EQ(foundation::FileManager::contentsOfDirectory(dir), before);
}

TEST_F(ZorResourceCompressTest, VariantsWithoutWorkNeverCallBack) {
    Outcome o;
    // The base object's own compress and compressWithNSData, and data with types 2 and 3, are
    // expected never to reach either callback.
    ZorResourceCompress base;
    base.compress("x", o.onValue(), o.onError());
    base.compressWithNSData("x", o.onValue(), o.onError());
    ZorResourceCompress::compressWithNSData("x", 2, o.onValue(), o.onError());
    ZorResourceCompress::compressWithNSData("x", 3, o.onValue(), o.onError());
    // Draining the global queue and running the clock to idle give any stray callback its chance
    // before the count is checked.
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    EXPECT_EQ(o.calls(), 0);
}

TEST_F(ZorResourceCompressTest, SizeBoundedJpegShrinksOnlyWhenItMust) {
    auto small = gfx::Image::withColor(gfx::Color::blue(), {300, 200});
    // A small plain picture already fits the limit, so the result is byte for byte its
    // full-quality JPEG.
    auto first = CWAImgCompressUtil::compressImageWAStyle(small);
    ASSERT_TRUE(first);
    EXPECT_EQ(bytesOf(*first), bytesOf(*small->jpegData(1.0)));

    auto big = noise(1200, 900);
    // Noise at 1200×900 exceeds the limit even at full quality, so the helper must shrink it; the
    // result must fit the limit and be at most 640 wide.
    ASSERT_GT(big->jpegData(1.0)->size(), CWAImgCompressUtil::kWAStyleLimit);
    auto bounded = CWAImgCompressUtil::compressImageWAStyle(big);
    ASSERT_TRUE(bounded);
    EXPECT_LE(bounded->size(), CWAImgCompressUtil::kWAStyleLimit);
    auto decoded = gfx::Image::fromData(*bounded);
    ASSERT_TRUE(decoded);
    EXPECT_LE(decoded->size().width, 640);
}

TEST_F(ZorResourceCompressTest, UprightAndClippedImages) {
    auto wide = gfx::Image::withColor(gfx::Color::green(), {2000, 500});
    auto limited = CWAImgCompressUtil::scaleAndRotateImage(wide);
    // 2000×500 is capped to 1280 on its longer side, keeping the 4:1 ratio, which gives 1280×320.
    EXPECT_EQ(limited->size().width, 1280);
    EXPECT_EQ(limited->size().height, 320);
    auto turned = gfx::Image::withColor(gfx::Color::green(), {40, 30})
                      ->withOrientation(gfx::ImageOrientation::Right);
    auto upright = CWAImgCompressUtil::scaleAndRotateImage(turned);
    EXPECT_EQ(upright->orientation(), gfx::ImageOrientation::Up);
    // Turning a 40×30 image marked Right upright swaps its sides, so its width becomes 30.
    EXPECT_EQ(upright->size().width, 30);
    auto clip = CWAImgCompressUtil::clippingImageSize(
        gfx::Image::withColor(gfx::Color::green(), {100, 100}), {-10, 20, 50, 30}, 2.0);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->size().width, 40);
    EXPECT_EQ(clip->size().height, 30);
    EXPECT_EQ(clip->scale(), 1.0);
}

}  // namespace
