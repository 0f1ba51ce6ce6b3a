/*
 * Records filtered camera frames into a movie and probes the file for its container, codec, size,
 * frame count, key-frame gap, duration and bit rate. It also checks that a writer given no frames
 * reports failure and leaves nothing behind. A third test uses the lower-level AssetWriter
 * directly, with a rotated video input and an AAC audio input. Frames flow from the camera into
 * the FilterChain group, and its colour filter feeds both a Counter and the writer. Removing the
 * writer as a target finishes the movie, and the test waits on the Outcome delegate's counters.
 * expectOnly then confirms that the home folder holds only the expected files.
 */
#include "platform/av/PipelineMovieWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/PipelineCamera.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "tests/av/PipelineTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The counters are atomic so the test's waitFor predicates can read them while the writer's
// callbacks update them.
struct Outcome : av::PipelineMovieWriterDelegate {
    std::atomic<int> completed{0}, failed{0};
    void movieRecordingCompleted() override { ++completed; }
    void movieRecordingFailedWithError(const foundation::Error&) override { ++failed; }
    // This is true once either callback has fired. The tests then check which one it was.
    bool ended() const { return completed + failed > 0; }
};

// The Counter sits beside the writer on the same filter, so its count is the number of frames the
// writer was offered.
struct Counter : av::PipelineTarget {
    std::atomic<int> frames{0};
    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>&, av::MediaTime) override {
        ++frames;
    }
};

class PipelineMovieWriterTest : public zvtest::PlatformTest {
  protected:
    // Removes the camera source variable that the recording test sets, so later tests start
    // without it.
    void TearDown() override { unsetenv("ZORVEL_CAMERA_INPUT"); }
    // Nothing but the given names is left in the home (no temporary files).
    void expectOnly(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        // The order of directory entries is unspecified, which is why the names are sorted before
        // the comparison. Callers must therefore pass their expected names already sorted.
        for (const auto& e : fs::directory_iterator(home.path()))
            found.push_back(e.path().filename());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names);
    }
    // These are the settings the probe reads back: a 480×640 portrait frame, about 2 Mbit/s, a key
    // frame at least every 16 frames, and H.264 Main 3.1 (reported as profile 77, level 31).
    static av::VideoSettings recordSettings() {
        av::VideoSettings s;
        s.width = 480;
        s.height = 640;
        s.averageBitRate = 2000000;
        s.maxKeyFrameInterval = 16;
        s.profileLevel = av::kVideoProfileLevelH264Main31;
        return s;
    }
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

TEST_F(PipelineMovieWriterTest, RecordsTheFilteredCameraAsTheRecordScreenAsks) {
    // Selects the camera's built-in pattern as its input.
    setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
    auto camera = av::PipelineCamera::create(av::kCaptureSessionPreset640x480,
                                             av::CaptureDevicePosition::Front);
    ASSERT_TRUE(camera);
    camera->setOutputImageOrientation(av::CaptureVideoOrientation::Portrait);
    camera->setHorizontallyMirrorFrontFacingCamera(true);
    // Uses smoothing amount 1, then multiplies red by 0.875, green by 0.864 and blue by 0.921.
    zvtest::FilterChain chain(1.0f, 0.875f, 0.864f, 0.921f);
    camera->addTarget(chain.group);
    auto& colour = chain.colour;
    auto counter = std::make_shared<Counter>();
    colour->addTarget(counter);

    // A QuickTime movie under an ".mp4" name, as the record screen writes it.
    const fs::path path = home.path() / "segment.mp4";
    // The file is named ".mp4" but typed as QuickTime, so the probe must report the QuickTime
    // brand rather than follow the extension.
    auto writer = av::PipelineMovieWriter::create(path.string(), {480, 640},
                                                  av::ExportFileType::QuickTime, recordSettings());
    writer->setDelegate(outcome);
    colour->addTarget(writer);
    writer->startRecording();
    ASSERT_TRUE(camera->startCameraCapture());
    // Three seconds of virtual time at 30 frames per second should yield 90 frames. The wait then
    // gives the filters and encoder real time to process them.
    time.advance(3.0);
    // Generous: under a thread checker each frame costs many times more.
    ASSERT_TRUE(time.waitFor([&] { return counter->frames == 90; }, 600));
    camera->stopCameraCapture();
    colour->removeTarget(writer);  // ends the movie
    ASSERT_TRUE(time.waitFor([&] { return outcome->ended(); }, 60));
    EXPECT_EQ(outcome->completed, 1);
    // Once the writer is removed, only the Counter is still attached to the colour filter.
    EXPECT_TRUE(colour->targets().size() == 1);

    const auto probe = zvtest::probeMovie(path);
    ASSERT_TRUE(probe.opened);
    // "qt  " with two trailing spaces is the QuickTime brand code.
    EXPECT_EQ(probe.brand, "qt  ");
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_EQ(probe.profile, 77);  // Main
    EXPECT_EQ(probe.level, 31);
    EXPECT_EQ(probe.width, 480);
    EXPECT_EQ(probe.height, 640);
    EXPECT_EQ(probe.frames, 90);
    // The writer's maxKeyFrameInterval of 16 bounds the gap between key frames.
    EXPECT_LE(probe.maxKeyFrameGap, 16);
    EXPECT_NEAR(probe.duration, 3.0, 0.1);
    // The encoder only approximates its target rate, so the check allows ±0.5 Mbit/s around 2
    // Mbit/s.
    EXPECT_NEAR(probe.videoBitRate, 2e6, 0.5e6);
    // No audio input was given, so the file has no audio stream.
    EXPECT_TRUE(probe.audioCodec.empty());
    expectOnly({"segment.mp4"});
}

TEST_F(PipelineMovieWriterTest, WriterWithoutFramesFailsAndLeavesNoFile) {
    struct Case {
        const char* name;
        bool start;
    };
    // Whether or not startRecording was called, detaching a writer that never received a frame
    // must end in exactly one failure.
    for (const Case c : {Case{"started", true}, Case{"never started", false}}) {
        SCOPED_TRACE(c.name);
        // The filter serves only as a source here, and it never sends a frame.
        auto source = std::make_shared<av::ChannelMultiplierFilter>();
        auto result = std::make_shared<Outcome>();
        auto writer = av::PipelineMovieWriter::create((home.path() / "empty.mov").string(),
                                                      {64, 48}, av::ExportFileType::QuickTime);
        writer->setDelegate(result);
        source->addTarget(writer);
        if (c.start) writer->startRecording();
        // Detaching the writer finishes it, as in the recording test, but here with zero frames.
        source->removeTarget(writer);
        ASSERT_TRUE(time.waitFor([&] { return result->ended(); }, 30));
        EXPECT_EQ(result->failed, 1);
        EXPECT_EQ(result->completed, 0);
        // Leaves neither the movie nor any temporary file.
        expectOnly({});
    }
}

TEST_F(PipelineMovieWriterTest, AssetWriterKeepsSoundAndTheQuarterTurn) {
    const fs::path path = home.path() / "turned.mp4";
    foundation::Error err;
    // On failure, err receives the reason, which the assertion prints.
    auto writer = av::AssetWriter::create(path.string(), av::ExportFileType::Mpeg4, &err);
    ASSERT_TRUE(writer) << err.text;
    av::VideoSettings vs;
    vs.width = 64;
    vs.height = 48;
    auto video = av::AssetWriterInput::create(vs);
    // The quarter turn is stored as the track's transform, not applied to the pixels, and it is
    // read back later as preferredTransform.
    video->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));
    av::AudioSettings as;
    as.format = av::AudioFormatId::Aac;
    as.sampleRate = 44100;
    as.channels = 1;
    auto audio = av::AssetWriterInput::create(as);
    writer->addInput(video);
    writer->addInput(audio);
    // Only one input of each media type is accepted, so a second video input is refused.
    EXPECT_FALSE(writer->canAddInput(av::AssetWriterInput::create(vs)));  // one of each
    ASSERT_TRUE(writer->startWriting());
    // The session starts at source time 1000 s, so the file's duration counts from there and comes
    // to about 1 s, not 1001 s.
    const auto start = av::MediaTime::make(1000, 1);
    writer->startSessionAtSourceTime(start);
    auto picture = std::make_shared<gfx::PixelBuffer>(64, 48);
    std::fill(picture->pixels.begin(), picture->pixels.end(), 0xFF3060C0u);
    for (int i = 0; i < 30; ++i) {
        // Frame i is stamped at 1000 + i/30 s.
        const auto at = start + av::MediaTime::make(i, 30);
        ASSERT_TRUE(video->appendSampleBuffer(av::SampleBuffer::video(picture, at)));
        // 1470 samples is 44100 / 30, one video frame's worth of audio, so the sound covers the
        // same second as the pictures. Using the sample index i*1470 + k keeps the 440 Hz sine's
        // phase continuous across buffers.
        auto tone = std::make_shared<std::vector<float>>(1470);
        for (size_t k = 0; k < tone->size(); ++k)
            (*tone)[k] =
                0.5f *
                float(std::sin(2 * std::numbers::pi * 440 * double(i * 1470 + long(k)) / 44100));
        ASSERT_TRUE(audio->appendSampleBuffer(av::SampleBuffer::audio(tone, 44100, 1, at)));
    }
    std::atomic<bool> done{false};
    writer->finishWritingWithCompletionHandler([&] { done = true; });
    ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 30));
    // If the writer did not complete, the message shows its error text.
    ASSERT_EQ(writer->status(), av::AssetWriter::Status::Completed)
        << (writer->error() ? writer->error()->text : "");

    const auto probe = zvtest::probeMovie(path);
    EXPECT_EQ(probe.audioCodec, "aac");
    EXPECT_NEAR(probe.duration, 1.0, 0.1);
    auto asset = av::Asset::open(path.string(), &err);
    ASSERT_TRUE(asset) << err.text;
    const auto* track = asset->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(track);
    // The natural size stays at the stored 64×48. The rotation lives only in the transform, which
    // is why the display size swaps to 48×64.
    EXPECT_EQ(track->naturalSize, (gfx::Size{64, 48}));
    // Only the b and c entries are compared, which are the rotation terms of a quarter turn.
    const auto expected = av::transformForRotation(90, track->naturalSize);
    EXPECT_EQ(track->preferredTransform.b, expected.b);
    EXPECT_EQ(track->preferredTransform.c, expected.c);
    EXPECT_EQ(track->displaySize(), (gfx::Size{48, 64}));
}

}  // namespace
