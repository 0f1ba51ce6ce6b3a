/*
 * Tests ZVVideoTools: joining clips into one square video, the frame duration chosen for that
 * join, the watermark export session, still frames and display sizes. Fixture videos are generated
 * with solid colours, bands, rotation or frame marks. Outputs are checked by sampling pixel
 * colours at given times and points, by duration and display size, and by sound levels. The join
 * helper waits for the completion, which must arrive on the test thread, and records the path or
 * error it is given.
 */
#include "camera/ZVVideoTools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each join writes to a new numbered output file in the test's home directory.
class VideoToolsTest : public zvtest::PlatformTest {
  protected:
    fs::path clip(const std::string& name, zvtest::VideoFixture fixture) {
        return zvtest::makeVideo(home.path() / name, fixture);
    }
    static zvtest::VideoFixture solid(int w, int h, double seconds, gfx::Color colour,
                                      bool withAudio = false) {
        zvtest::VideoFixture f;
        f.width = w;
        f.height = h;
        f.seconds = seconds;
        f.framesPerSecond = 10;
        f.withAudio = withAudio;
        f.solid = colour;
        return f;
    }

    // The called flag separates "no answer yet" from an answer that has neither a path nor an
    // error.
    struct Answer {
        bool called = false;
        std::optional<std::string> path;
        std::optional<foundation::Error> error;
    };
    // Runs a join to its end; the answer comes on the main queue.
    Answer join(const std::vector<fs::path>& files, int yOffset) {
        std::vector<std::string> paths;
        for (const auto& f : files) paths.push_back(f.string());
        Answer answer;
        const auto testThread = std::this_thread::get_id();
        auto handle = ZVVideoTools::exportVideosToSquare(
            paths, yOffset, (home.path() / ("square" + std::to_string(++joins_) + ".mp4")).string(),
            [&](std::optional<std::string> path, std::optional<foundation::Error> error) {
                // The test thread runs the main queue here, so a callback on any other thread
                // fails this check.
                EXPECT_EQ(std::this_thread::get_id(), testThread) << "on the main queue";
                answer = {true, std::move(path), std::move(error)};
            });
        EXPECT_TRUE(time.waitFor([&] { return answer.called; }, 120));
        return answer;
    }

    static gfx::ImagePtr frameAt(const std::string& path, double t) {
        // The time is expressed with a timescale of 600.
        return av::ImageGenerator(av::Asset::open(path))
            .copyImage(av::MediaTime::fromSeconds(t, 600));
    }
    static bool near(const gfx::Color& a, const gfx::Color& b) {
        // Each channel may differ by up to 0.2, which allows for compression losses in solid
        // colours.
        return std::abs(a.r - b.r) < 0.2 && std::abs(a.g - b.g) < 0.2 && std::abs(a.b - b.b) < 0.2;
    }

    int joins_ = 0;
};

TEST_F(VideoToolsTest, SegmentsAreJoinedIntoOneSquareVideo) {
    const auto red = gfx::Color::red(), green = gfx::Color::green(), blue = gfx::Color::blue();
    const auto white = gfx::Color::whiteColor(), black = gfx::Color::black();
    const fs::path sound = zvtest::makeToneWav(home.path() / "sound.wav", 1.0);
    zvtest::VideoFixture landscape;
    landscape.width = 1280;
    landscape.height = 720;
    landscape.seconds = 0.5;
    landscape.framesPerSecond = 10;
    landscape.withAudio = false;
    zvtest::VideoFixture turned = landscape;
    turned.width = 640;
    turned.height = 480;
    turned.rotation = 90;
    zvtest::VideoFixture recorded = solid(480, 640, 0.5, red);
    recorded.bandRows = 50;  // rows 0 … 49 white, the rest red

    struct Sample {
        double t;
        int x, y;
        gfx::Color colour;
    };
    const struct {
        const char* what;
        std::vector<fs::path> files;
        int yOffset;
        double seconds;
        gfx::Size size;
        std::vector<Sample> samples;
    } cases[] = {
        {"2, 3 and 1 s, each in its span",
         {clip("a.mp4", solid(60, 80, 2, red)), clip("b.mp4", solid(60, 80, 3, green)),
          clip("c.mp4", solid(60, 80, 1, blue))},
         0,
         6,
         {60, 60},
         {{0.5, 30, 30, red},
          {1.9, 30, 30, red},
          {2.1, 30, 30, green},
          {4.9, 30, 30, green},
          {5.1, 30, 30, blue},
          {5.9, 30, 30, blue}}},
        {"a file without video is skipped",
         {sound, clip("d.mp4", solid(60, 60, 1, green))},
         0,
         1,
         {60, 60},
         {{0.5, 30, 30, green}}},
        {"landscape: its left columns, the shorter side kept",
         {clip("wide.mp4", landscape)},
         0,
         0.5,
         {480, 480},  // 720 × 720, at most 480 high at medium quality
         {{0.2, 400, 100, white}, {0.2, 450, 100, black}, {0.2, 100, 300, black}}},
        {"a turned recording is joined upright",
         {clip("turned.mp4", turned)},
         0,
         0.5,
         {480, 480},
         // Upright, the coded top-left quarter is the top-right one.
         {{0.2, 400, 100, white}, {0.2, 100, 100, black}, {0.2, 400, 400, black}}},
        {"the record screen's segment moved up 40 rows",
         {clip("portrait.mp4", recorded)},
         -40,
         0.5,
         {480, 480},
         {{0.2, 240, 4, white}, {0.2, 240, 16, red}, {0.2, 240, 470, red}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer answer = join(c.files, c.yOffset);
        ASSERT_TRUE(answer.path) << (answer.error ? answer.error->text : "");
        EXPECT_FALSE(answer.error);
        auto asset = av::Asset::open(*answer.path);
        ASSERT_TRUE(asset);
        // The 0.11 s tolerance is about one frame at the fixtures' 10 frames per second.
        EXPECT_NEAR(asset->duration().seconds(), c.seconds, 0.11);
        ASSERT_TRUE(asset->firstTrack(av::MediaType::Video));
        EXPECT_EQ(asset->firstTrack(av::MediaType::Video)->displaySize(), c.size);
        for (const auto& s : c.samples) {
            auto picture = frameAt(*answer.path, s.t);
            ASSERT_TRUE(picture);
            EXPECT_TRUE(near(picture->colorAt(s.x, s.y), s.colour))
                << "at " << s.t << " s (" << s.x << ", " << s.y << ")";
        }
    }

    // A list whose only file has no video ends in an error with code -1 and no path.
    const Answer none = join({sound}, 0);
    EXPECT_FALSE(none.path);
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->text, "文件无视频轨");
    EXPECT_EQ(none.error->code, -1);
}

// The second segment has no sound: its second is silent, the others keep theirs.
TEST_F(VideoToolsTest, ASegmentWithoutSoundContributesSilence) {
    const Answer answer = join({clip("a.mp4", solid(32, 32, 2, gfx::Color::red(), true)),
                                clip("b.mp4", solid(32, 32, 1, gfx::Color::green(), false)),
                                clip("c.mp4", solid(32, 32, 1, gfx::Color::blue(), true))},
                               0);
    ASSERT_TRUE(answer.path);
    // Each range is start second, end second and whether sound is expected: the silent middle
    // second sits between the two sounding segments.
    zvtest::expectLevels(*answer.path, {{0, 2, true}, {2, 3, false}, {3, 4, true}});
}

TEST_F(VideoToolsTest, ACancelledJoinAnswersNothing) {
    bool answered = false;
    // With no output path and a four-second clip, the join is still running when it is cancelled
    // straight after starting.
    auto handle = ZVVideoTools::exportVideosToSquare(
        {clip("long.mp4", solid(64, 64, 4, gfx::Color::red())).string()}, 0, std::nullopt,
        [&](std::optional<std::string>, std::optional<foundation::Error>) { answered = true; });
    handle->cancel();
    ASSERT_TRUE(time.waitFor([&] { return handle->isDone(); }, 60));
    // Draining the queue after the handle reports done catches any completion that was posted
    // late.
    time.runUntilIdle();
    EXPECT_FALSE(answered);
}

TEST_F(VideoToolsTest, TheJoinsFrameDurationComesFromTheWholeFrameRate) {
    const struct {
        float rate;
        std::int64_t perSecond;
    } cases[] = {{0, 30}, {29.97f, 29}, {25, 25}, {0.5f, 30}};
    for (const auto& c : cases) {
        const av::MediaTime d = ZVVideoTools::squareFrameDuration(c.rate);
        EXPECT_EQ(d, av::MediaTime::make(1, std::int32_t(c.perSecond))) << c.rate;
    }
}

// The mark sits in the top-right corner, half its size in from the edges,
// scaled for a 480-point wide picture.
TEST_F(VideoToolsTest, TheWatermarkExportStampsTheTopRightCorner) {
    zvtest::NamedImages images;
    const fs::path source = clip("blue.mp4", solid(480, 480, 1, gfx::Color::blue()));
    auto session = ZVVideoTools::prepareForExport(source.string());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->presetName(), av::kExportPresetMediumQuality);
    EXPECT_EQ(session->outputFileType(), av::ExportFileType::Mpeg4);
    EXPECT_TRUE(session->shouldOptimizeForNetworkUse());
    const std::string output = (home.path() / "marked.mp4").string();
    session->setOutputPath(output);
    std::atomic<bool> done{false};
    session->exportAsynchronously([&] { done = true; });
    ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 60));
    ASSERT_EQ(session->status(), av::ExportSession::Status::Completed);

    auto picture = frameAt(output, 0.5);
    ASSERT_TRUE(picture);
    picture->writePng(zvtest::screenshotPath(home.path(), "watermark_export.png").string());
    // The mark is 96 × 32 at (336, 16); elsewhere the picture is untouched.
    auto differs = [&](const gfx::Rect& area) {
        int n = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); y += 2)
            for (int x = int(area.minX()); x < int(area.maxX()); x += 2)
                if (!near(picture->colorAt(x, y), gfx::Color::blue())) ++n;
        return n;
    };
    // The sampled area, 88 × 24, gives 44 × 12 = 528 points; more than 100 of them must differ
    // where the mark is.
    EXPECT_GT(differs({340, 20, 88, 24}), 100) << "the mark";
    // Upright: closer to the image drawn there than to it upside down.
    gfx::BitmapSurface drawn(480, 480, 1);
    drawn.clear(gfx::Color::blue());
    // 336 + 96 = 432 leaves 48 points (half of 96) to the right edge, and y 16 is half of the
    // mark's height of 32.
    drawn.context().drawImage(*gfx::Image::named("watermark"), gfx::Rect{336, 16, 96, 32});
    const auto expected = drawn.makeImage();
    const gfx::Rect mark{336, 16, 96, 32};
    // The frame must differ from the flipped reference by more than twice as much as from the
    // upright one.
    EXPECT_LT(zvtest::pictureDifference(*picture, *expected, mark, false) * 2,
              zvtest::pictureDifference(*picture, *expected, mark, true));
    // These two areas, left of the mark and below it, must stay pure blue.
    EXPECT_EQ(differs({0, 0, 320, 480}), 0);
    EXPECT_EQ(differs({336, 60, 144, 420}), 0);

    EXPECT_FALSE(
        ZVVideoTools::prepareForExport(zvtest::makeToneWav(home.path() / "a.wav").string()))
        << "no picture, no session";
}

TEST_F(VideoToolsTest, StillsAndDisplaySizes) {
    zvtest::VideoFixture marked;
    marked.seconds = 2;
    marked.framesPerSecond = 10;
    marked.marksFrames = true;
    const fs::path video = clip("marked.mp4", marked);
    std::atomic<bool> done{false};
    gfx::ImagePtr still;
    std::optional<foundation::Error> error;
    ZVVideoTools::thumbnailImageForVideo(
        video.string(), 1.5, [&](gfx::ImagePtr image, std::optional<foundation::Error> e) {
            still = std::move(image);
            error = std::move(e);
            done = true;
        });
    ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 30));
    ASSERT_TRUE(still) << (error ? error->text : "");
    // 1.5 s at 10 frames per second is frame 15.
    EXPECT_EQ(zvtest::readFrameMark(*still), 15);

    done = false;
    ZVVideoTools::thumbnailImageForVideo(
        (home.path() / "missing.mp4").string(), 1,
        [&](gfx::ImagePtr image, std::optional<foundation::Error> e) {
            still = std::move(image);
            error = std::move(e);
            done = true;
        });
    ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 30));
    EXPECT_FALSE(still);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "asset is nil");

    zvtest::VideoFixture turned = solid(640, 480, 0.3, gfx::Color::red());
    turned.rotation = 90;
    // A 640 × 480 clip turned 90° reports its upright size, 480 × 640.
    EXPECT_EQ(ZVVideoTools::getVideoSize(clip("turned.mp4", turned).string()),
              (gfx::Size{480, 640}));
    // A file with no video track reports a size of zero.
    EXPECT_EQ(ZVVideoTools::getVideoSize(zvtest::makeToneWav(home.path() / "a.wav").string()),
              (gfx::Size{0, 0}));
}

}  // namespace
