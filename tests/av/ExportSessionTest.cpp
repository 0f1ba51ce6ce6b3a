/*
 * Exports assets and compositions through presets into files and checks the results by opening
 * them again. `clip` renders a generated video from a VideoFixture and opens it. `run` waits up to
 * 60 s on the test clock for the completion handler, and `bytes` reads a file whole so tests can
 * check atom order and contents that must survive. The tests cover the medium preset's output,
 * rotation and downscaling, drawing on each frame through an animation tool, several exports at
 * once, cutting by time range, which presets fit which assets, and failures and cancels that leave
 * no file behind.
 */
#include "platform/av/ExportSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/av/AudioFile.h"
#include "platform/av/ImageGenerator.h"
#include "platform/av/MediaError.h"
#include "platform/graphics/Context.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::Asset;
using av::ExportSession;
using Status = av::ExportSession::Status;

class ExportSessionTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<Asset> clip(const zvtest::VideoFixture& fixture = {}) {
        // Every call writes to the same clip.mp4, so a second call in one test writes over the
        // first.
        const auto path = zvtest::makeVideo(home.path() / "clip.mp4", fixture);
        auto asset = Asset::open(path.string());
        EXPECT_TRUE(asset);
        return asset;
    }
    // Runs the export and waits for its completion (which comes on a worker).
    void run(ExportSession& session) {
        std::atomic<bool> done{false};
        session.exportAsynchronously([&] { done = true; });
        ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 60));
    }
    static std::string bytes(const fs::path& path) {
        // Opened in binary mode so the atom names are found byte for byte. A file that cannot be
        // opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(ExportSessionTest, MediumGivesAPlayableMp4OfTheSameLength) {
    auto source = clip();
    auto session = ExportSession::create(source, av::kExportPresetMediumQuality);
    ASSERT_TRUE(session);
    const auto out = home.path() / "out.mp4";
    session->setOutputPath(out.string());
    session->setOutputFileType(av::ExportFileType::Mpeg4);
    // Optimizing for network use is what puts the moov index ahead of the mdat data, as the check
    // below expects.
    session->setShouldOptimizeForNetworkUse(true);
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed)
        << (session->error() ? session->error()->text : "");
    EXPECT_FLOAT_EQ(session->progress(), 1.0f);

    foundation::Error err;
    auto result = Asset::open(out.string(), &err);
    ASSERT_TRUE(result) << err.text;
    // The tolerance is one frame at 25 fps (0.04 s).
    EXPECT_NEAR(result->duration().seconds(), source->duration().seconds(), 1.0 / 25);
    const auto* video = result->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(video);
    // The codec depends on the encoder available: libx264 writes h264, and anything else is
    // expected to write mpeg4.
    EXPECT_EQ(video->codecName, ExportSession::videoEncoderName() == "libx264" ? "h264" : "mpeg4");
    EXPECT_EQ(video->naturalSize, (gfx::Size{160, 120}));  // small pictures are not enlarged
    EXPECT_NEAR(video->nominalFrameRate, 25.0f, 0.01f);
    const auto* audio = result->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codecName, "aac");

    // The sound decodes to the same length; the index comes before the data.
    auto pcm = av::AudioFile::readPcm(out.string(), {44100, 1, av::SampleType::Int16}, &err);
    ASSERT_TRUE(pcm) << err.text;
    EXPECT_NEAR(pcm->duration(), 2.0, 1024.0 / 44100);
    const std::string file = bytes(out);
    EXPECT_LT(file.find("moov"), file.find("mdat"));
    // Written under a temporary name, renamed once whole: nothing else is left.
    for (const auto& entry : fs::directory_iterator(home.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(ExportSessionTest, KeepsRotationAndScalesBigPicturesDown) {
    zvtest::VideoFixture big;
    big.width = 1280;
    big.height = 720;
    big.seconds = 0.4;
    big.rotation = 90;
    auto session = ExportSession::create(clip(big), av::kExportPresetMediumQuality);
    ASSERT_TRUE(session);
    session->setOutputPath((home.path() / "out.mp4").string());
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed);
    auto result = Asset::open(session->outputPath());
    ASSERT_TRUE(result);
    const auto* video = result->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(video);
    // 1280×720 comes down to half of each side.
    EXPECT_EQ(video->naturalSize, (gfx::Size{640, 360}));
    // A 90° turn: x' = 360 − y and y' = x. The 360 is the scaled height, which moves the turned
    // picture back into positive coordinates.
    EXPECT_EQ(video->preferredTransform, (gfx::AffineTransform{0, 1, -1, 0, 360, 0}));
}

// Paints the left half of every picture red.
struct HalfRed : av::VideoCompositionAnimationTool {
    // Atomic because composeFrame is called from the export's worker while the test reads the
    // count afterwards.
    std::atomic<int> frames{0};
    void composeFrame(gfx::BitmapSurface& f, const av::MediaTime&) override {
        f.context().setFillColor(gfx::Color::red());
        // On the 120-wide upright picture, this fills columns 0 to 59.
        f.context().fillRect({0, 0, f.size().width / 2, f.size().height});
        ++frames;
    }
};

TEST_F(ExportSessionTest, AnimationToolGetsUprightPicturesToDrawOn) {
    zvtest::VideoFixture turned;
    turned.rotation = 90;
    turned.seconds = 1;
    auto source = clip(turned);
    auto session = ExportSession::create(source, av::kExportPresetMediumQuality);
    ASSERT_TRUE(session);
    auto compositor = std::make_shared<HalfRed>();
    auto composition = av::VideoComposition::withPropertiesOfAsset(*source);
    // The stored picture is 160×120 with a 90° rotation, so the upright render size swaps to
    // 120×160.
    EXPECT_EQ(composition->renderSize(), (gfx::Size{120, 160}));
    composition->setAnimationTool(compositor);
    session->setVideoComposition(composition);
    session->setOutputPath((home.path() / "composed.mp4").string());
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed);
    // One second at 25 fps gives one call per frame.
    EXPECT_EQ(compositor->frames, 25);

    auto result = Asset::open(session->outputPath());
    ASSERT_TRUE(result);
    const auto* video = result->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->naturalSize, (gfx::Size{120, 160}));  // written upright
    // The tool drew on upright pictures, so the output is stored upright and needs no transform.
    EXPECT_TRUE(video->preferredTransform.isIdentity());
    auto still = av::ImageGenerator(result).copyImage(av::MediaTime::make(1, 2));
    ASSERT_TRUE(still);
    // x = 20 lies in the painted half (below 60). x = 100 lies in the untouched half, where the
    // fixture's white quarter appears after the turn.
    const gfx::Color left = still->colorAt(20, 120), topRight = still->colorAt(100, 20);
    EXPECT_GT(left.r, 0.8);
    EXPECT_LT(left.g, 0.2);
    EXPECT_GT(topRight.g, 0.8);  // the white quarter, turned to the top right
}

// Each export decodes and encodes on its own worker: several of one source
// at once, by both ways of writing (a file as it is, a composition drawn
// frame by frame), and the sound alone, each finish whole.
TEST_F(ExportSessionTest, ExportsOfOneSourceRunSideBySide) {
    auto source = clip();
    auto composed = ExportSession::create(source, av::kExportPresetMediumQuality);
    ASSERT_TRUE(composed);
    // The third session draws its video frame by frame through a composition with the source's own
    // properties. The first two copy the file as it is.
    composed->setVideoComposition(av::VideoComposition::withPropertiesOfAsset(*source));
    const std::shared_ptr<ExportSession> sessions[] = {
        ExportSession::create(source, av::kExportPresetMediumQuality),
        ExportSession::create(source, av::kExportPresetMediumQuality), composed,
        ExportSession::create(av::compositionOfAsset(*source), av::kExportPresetAppleM4A)};
    std::atomic<int> done{0};
    for (std::size_t i = 0; i < std::size(sessions); ++i) {
        ASSERT_TRUE(sessions[i]) << i;
        // Only the last session, built from a composition of the asset with the M4A preset, writes
        // sound alone.
        const bool sound = i + 1 == std::size(sessions);
        sessions[i]->setOutputPath(
            (home.path() / ("out" + std::to_string(i) + (sound ? ".m4a" : ".mp4"))).string());
        // All four start before any is awaited, so they overlap. Each handler bumps the shared
        // atomic counter.
        sessions[i]->exportAsynchronously([&] { ++done; });
    }
    ASSERT_TRUE(time.waitFor([&] { return done == int(std::size(sessions)); }, 120));
    for (std::size_t i = 0; i < std::size(sessions); ++i) {
        const auto& session = *sessions[i];
        ASSERT_EQ(session.status(), Status::Completed)
            << i << " " << (session.error() ? session.error()->text : "");
        auto result = Asset::open(session.outputPath());
        ASSERT_TRUE(result) << i;
        EXPECT_NEAR(result->duration().seconds(), source->duration().seconds(), 0.05) << i;
        // Every output has a video track except the sound-only last one.
        EXPECT_EQ(result->firstTrack(av::MediaType::Video) != nullptr, i + 1 < std::size(sessions))
            << i;
    }
}

TEST_F(ExportSessionTest, TimeRangeCutsTheClip) {
    auto session = ExportSession::create(clip(), av::kExportPresetHighestQuality);
    ASSERT_TRUE(session);
    session->setOutputPath((home.path() / "cut.mov").string());
    session->setOutputFileType(av::ExportFileType::QuickTime);
    session->setTimeRange(
        av::TimeRange::fromTimeToTime(av::MediaTime::make(1, 2), av::MediaTime::make(3, 2)));
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed);
    auto result = Asset::open(session->outputPath());
    ASSERT_TRUE(result);
    // Allows one video frame plus one AAC frame for where the cut edges fall.
    EXPECT_NEAR(result->duration().seconds(), 1.0, 1.0 / 25 + 1024.0 / 44100);
    // The QuickTime file type shows in the container's format name as mov.
    EXPECT_NE(result->formatName().find("mov"), std::string::npos);
}

TEST_F(ExportSessionTest, PresetsFollowTheTracks) {
    auto video = clip();
    auto wav = Asset::open(zvtest::makeToneWav(home.path() / "tone.wav").string());
    ASSERT_TRUE(video && wav);
    // A WAV has only sound, so M4A is the one preset offered for it.
    EXPECT_EQ(ExportSession::exportPresetsCompatibleWithAsset(*wav),
              std::vector<std::string>{av::kExportPresetAppleM4A});
    const auto forVideo = ExportSession::exportPresetsCompatibleWithAsset(*video);
    EXPECT_NE(std::find(forVideo.begin(), forVideo.end(), av::kExportPresetMediumQuality),
              forVideo.end());
    // A video preset on a sound-only asset and an unknown preset name both make `create` return
    // null.
    EXPECT_FALSE(ExportSession::create(wav, av::kExportPresetMediumQuality));
    EXPECT_FALSE(ExportSession::create(video, "ultra"));

    // The sound of a video alone, as M4A.
    auto m4a = ExportSession::create(video, av::kExportPresetAppleM4A);
    ASSERT_TRUE(m4a);
    // The M4A preset picks its file type without a call to setOutputFileType.
    EXPECT_EQ(m4a->outputFileType(), av::ExportFileType::M4a);
    m4a->setOutputPath((home.path() / "sound.m4a").string());
    run(*m4a);
    ASSERT_EQ(m4a->status(), Status::Completed);
    auto result = Asset::open(m4a->outputPath());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->firstTrack(av::MediaType::Video));
    EXPECT_NEAR(result->duration().seconds(), 2.0, 1024.0 / 44100);
}

TEST_F(ExportSessionTest, FailureAndCancelLeaveNoFile) {
    auto source = clip();
    auto lost = ExportSession::create(source, av::kExportPresetMediumQuality);
    // The directory does not exist, so writing fails with the write error code.
    lost->setOutputPath((home.path() / "no/such/dir/out.mp4").string());
    run(*lost);
    EXPECT_EQ(lost->status(), Status::Failed);
    ASSERT_TRUE(lost->error());
    EXPECT_EQ(lost->error()->code, av::kMediaErrorWrite);

    auto wrongType = ExportSession::create(source, av::kExportPresetMediumQuality);
    wrongType->setOutputPath((home.path() / "out.m4a").string());
    // A video preset writing the M4A type is expected to fail when run.
    wrongType->setOutputFileType(av::ExportFileType::M4a);
    run(*wrongType);
    EXPECT_EQ(wrongType->status(), Status::Failed);

    auto early = ExportSession::create(source, av::kExportPresetMediumQuality);
    early->setOutputPath((home.path() / "early.mp4").string());
    // Cancelling before the export starts sets Cancelled at once. `run` still expects the
    // completion handler to be called, and the status must not change.
    early->cancelExport();
    EXPECT_EQ(early->status(), Status::Cancelled);
    run(*early);
    EXPECT_EQ(early->status(), Status::Cancelled);
    EXPECT_FALSE(fs::exists(early->outputPath()));

    // Cancelled while exporting: a longer clip, cancelled from its first progress.
    zvtest::VideoFixture longer;
    // Twenty seconds without sound keeps the export running long enough to cancel it partway.
    longer.seconds = 20;
    longer.withAudio = false;
    // An earlier export at the path stays whole while this one runs (a crash
    // leaves no cut-off file under the name) and after it is cancelled.
    auto busy = ExportSession::create(clip(longer), av::kExportPresetHighestQuality);
    const auto busyPath = home.path() / "busy.mp4";
    std::ofstream(busyPath) << "an earlier export";
    busy->setOutputPath(busyPath.string());
    std::atomic<bool> done{false};
    busy->exportAsynchronously([&] { done = true; });
    // The first progress above 0 shows the export has begun. A `done` export has already finished.
    ASSERT_TRUE(time.waitFor([&] { return done || busy->progress() > 0; }, 60));
    // While the export runs, the bytes already at the target path are untouched.
    EXPECT_TRUE(done || bytes(busyPath) == "an earlier export");
    busy->cancelExport();
    ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 60));
    // If the export finished before the cancel took hold, there is nothing left to check.
    if (busy->status() == Status::Completed) GTEST_SKIP() << "finished before the cancel";
    EXPECT_EQ(busy->status(), Status::Cancelled);
    EXPECT_EQ(bytes(busyPath), "an earlier export");
    for (const auto& entry : fs::directory_iterator(home.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
