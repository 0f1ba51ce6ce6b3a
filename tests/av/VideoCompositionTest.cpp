/*
 * Exercises composition editing and export. It covers inserting and scaling time ranges on tracks,
 * copying a composition as a snapshot, and deriving a video composition from a track's size,
 * transform and frame rate. It also exports time-scaled video and sound with a volume mix, cancels
 * an export from an animation tool, and places two tracks with layer instructions. Clips are
 * generated as solid-colour videos at 30 fps. Results are checked through track segments, sampled
 * frame colours, tone pitch from zero crossings, and loudness per window. Times in seconds go
 * through timescale 600.
 */
#include "platform/av/VideoComposition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "platform/av/AudioFile.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"
#include "platform/av/ImageGenerator.h"
#include "platform/av/MediaError.h"
#include "platform/graphics/Context.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace video_composition_test {

namespace fs = std::filesystem;
using av::Asset;
using av::ExportSession;
using av::MediaTime;
using av::MediaType;
using av::MutableComposition;
using av::TimeRange;
using Status = av::ExportSession::Status;

// Timescale 600 holds whole 1/30 s frames exactly, at 20 units each. For example, 1.2 s becomes
// 720.
MediaTime seconds(double s) {
    return MediaTime::fromSeconds(s, 600);
}

// Takes a start and a length, not a start and an end.
TimeRange span(double from, double length) {
    return TimeRange::make(seconds(from), seconds(length));
}

// Allows 0.15 on each of red, green and blue, and ignores alpha.
bool near(const gfx::Color& a, const gfx::Color& b) {
    return std::abs(a.r - b.r) < 0.15 && std::abs(a.g - b.g) < 0.15 && std::abs(a.b - b.b) < 0.15;
}

// The tone's frequency from its zero crossings over [from, to) seconds.
double frequency(const fs::path& path, double from, double to) {
    // Decodes to 44.1 kHz mono 16-bit, so a time in seconds times 44100 is a sample index.
    auto pcm = av::AudioFile::readPcm(path.string(), {44100, 1, av::SampleType::Int16});
    if (!pcm) return 0;
    const std::int16_t* s = pcm->int16Samples();
    // Only the end of the window is clamped to the decoded length.
    const std::size_t a = std::size_t(from * 44100),
                      b = std::min(pcm->frameCount(), std::size_t(to * 44100));
    int crossings = 0;
    // A sine changes sign twice per cycle. For a 440 Hz tone over 0.9 s that is about 792 sign
    // changes, which is 396 cycles, and 396 / 0.9 = 440.
    for (std::size_t i = a + 1; i < b; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / (double(b - a) / 44100);
}

class VideoCompositionTest : public zvtest::PlatformTest {
  protected:
    // Overwrites the colour, length and 30 fps rate of the caller's fixture and keeps its other
    // fields.
    std::shared_ptr<Asset> clip(const std::string& name, gfx::Color colour, double length,
                                zvtest::VideoFixture fixture = {}) {
        fixture.solid = colour;
        fixture.seconds = length;
        fixture.framesPerSecond = 30;
        auto asset =
            Asset::open(zvtest::makeVideo(home.path() / (name + ".mp4"), fixture).string());
        // EXPECT reports the clip by name and still returns, so the caller's ASSERT on the result
        // stops the test.
        EXPECT_TRUE(asset) << name;
        return asset;
    }
    void run(ExportSession& session) {
        std::atomic<bool> done{false};
        session.exportAsynchronously([&] { done = true; });
        // The completion handler only sets the flag, and the wait gives the export up to 120.
        ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 120));
    }
    static gfx::Color colourAt(const std::shared_ptr<Asset>& asset, double t, int x, int y) {
        auto image = av::ImageGenerator(asset).copyImage(seconds(t));
        // Without an image the colour is clear, which no expected colour is near.
        return image ? image->colorAt(x, y) : gfx::Color::clear();
    }
};

// Inserts and scales on one track, each case from a fresh composition: the
// segments it leaves (source start, place, length) and the track's end.
TEST_F(VideoCompositionTest, InsertsAndScalesPlaceSegmentsOnTheTimeline) {
    zvtest::VideoFixture silent;
    // Without audio, source track 1 is the video track, as the inserts below assume.
    silent.withAudio = false;
    auto red = clip("red", gfx::Color::red(), 2, silent);
    auto blue = clip("blue", gfx::Color::blue(), 1, silent);
    const auto tone = zvtest::makeToneWav(home.path() / "ten.wav", 10, 8000);
    auto ten = Asset::open(tone.string());
    ASSERT_TRUE(red && blue && ten);
    struct Seg {
        double sourceStart, targetStart, length;
    };
    using Track = av::MutableCompositionTrack;
    // Each case runs its edits, then states the answer of the last edit, the expected segments and
    // the composition's end.
    struct Case {
        const char* name;
        MediaType type;
        std::function<bool(Track&)> edit;  // the last edit's answer
        bool answer;
        std::vector<Seg> segments;
        double end;
    } cases[] = {
        {"a place past the end leaves a gap",
         MediaType::Video,
         [&](Track& t) { return t.insertTimeRange(span(0, 1), *red, 1, seconds(3)); },
         true,
         {{0, 3, 1}},
         4},
        {"an insert moves later content back",
         MediaType::Video,
         [&](Track& t) {
             // Red fills [0, 2).
             t.insertTimeRange(span(0, 2), *red, 1, seconds(0));
             // Blue at 1 s splits red. The first second stays at 0, blue takes [1, 2), and red's
             // remainder from source 1 s moves to 2 s, ending at 3.
             return t.insertTimeRange(span(0, 1), *blue, 1, seconds(1));
         },
         true,
         {{0, 0, 1}, {0, 1, 1}, {1, 2, 1}},
         3},
        {"a range past the source's end keeps its length",
         MediaType::Video,
         [&](Track& t) { return t.insertTimeRange(span(1.5, 2), *red, 1, seconds(0)); },
         true,
         {{1.5, 0, 2}},
         2},
        {"a range starting outside the source inserts nothing",
         MediaType::Video,
         [&](Track& t) {
             // Blue fills [0, 1).
             t.insertTimeRange(span(0, 1), *blue, 1, seconds(0));
             // Red is only 2 s long, so a source range starting at 2.5 s finds nothing. The call
             // answers false and leaves blue alone.
             return t.insertTimeRange(span(2.5, 1), *red, 1, seconds(0));
         },
         false,
         {{0, 0, 1}},
         1},
        {"a source track that is not there inserts nothing",
         MediaType::Video,
         [&](Track& t) { return t.insertTimeRange(span(0, 1), *red, 7, seconds(0)); },
         false,
         {},
         0},
        {"10 s scaled to 5 s",
         MediaType::Audio,
         [&](Track& t) {
             // The 10 s tone fills [0, 10).
             t.insertTimeRange(span(0, 10), *ten, 1, seconds(0));
             // Scaling all 10 s to 5 s leaves one segment of 5 s.
             return t.scaleTimeRange(span(0, 10), seconds(5));
         },
         true,
         {{0, 0, 5}},
         5},
        {"a scale inside a segment splits it and moves what follows",
         MediaType::Audio,
         [&](Track& t) {
             // The same 10 s tone.
             t.insertTimeRange(span(0, 10), *ten, 1, seconds(0));
             // [2, 6) shrinks from 4 s to 2 s. The result is source 0–2 at 0, source 2–6 squeezed
             // into [2, 4), and source 6–10 moved to [4, 8).
             return t.scaleTimeRange(span(2, 4), seconds(2));
         },
         true,
         {{0, 0, 2}, {2, 2, 2}, {6, 4, 4}},
         8},
        {"a scale of nothing changes nothing",
         MediaType::Audio,
         [&](Track& t) {
             // The same 10 s tone.
             t.insertTimeRange(span(0, 10), *ten, 1, seconds(0));
             // A zero-length range is refused and leaves the single segment as it was.
             return t.scaleTimeRange(span(2, 0), seconds(2));
         },
         false,
         {{0, 0, 10}},
         10},
    };
    // A fresh composition and track per case keep earlier edits out.
    for (const auto& c : cases) {
        auto composition = MutableComposition::composition();
        auto track = composition->addMutableTrack(c.type);
        EXPECT_EQ(c.edit(*track), c.answer) << c.name;
        const auto& s = track->segments();
        ASSERT_EQ(s.size(), c.segments.size()) << c.name;
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i].sourceRange.start.seconds(), c.segments[i].sourceStart, 1e-3)
                << c.name << " " << i;
            EXPECT_NEAR(s[i].targetRange.start.seconds(), c.segments[i].targetStart, 1e-3)
                << c.name << " " << i;
            EXPECT_NEAR(s[i].targetRange.duration.seconds(), c.segments[i].length, 1e-3)
                << c.name << " " << i;
        }
        // The composition's duration is where its last segment ends, so a leading gap counts, as
        // in the first case's 4 s.
        EXPECT_NEAR(composition->duration().seconds(), c.end, 1e-3) << c.name;
    }

    // A copy is a snapshot; the track reports its first source's picture.
    zvtest::VideoFixture turned = silent;
    // A 64×48 picture with a quarter turn is shown as portrait.
    turned.rotation = 90;
    turned.width = 64;
    turned.height = 48;
    auto portrait = clip("portrait", gfx::Color::green(), 1, turned);
    auto composition = MutableComposition::composition();
    auto track = composition->addMutableTrack(MediaType::Video);
    ASSERT_TRUE(track->insertTimeRange(span(0, 1), *portrait, 1, seconds(0)));
    // Copied before the next insert and scale, which must not reach the snapshot.
    auto snapshot = composition->copy();
    track->insertTimeRange(span(0, 2), *red, 1, seconds(0));
    track->scaleTimeRange(span(0, 3), seconds(1));
    ASSERT_EQ(snapshot->tracks().size(), 1u);
    EXPECT_EQ(snapshot->tracks()[0]->segments().size(), 1u);
    EXPECT_DOUBLE_EQ(snapshot->duration().seconds(), 1);
    const auto& kept = *snapshot->tracks()[0];
    EXPECT_EQ(kept.naturalSize(), (gfx::Size{64, 48}));
    // The expected transform is the quarter turn for a 64×48 picture.
    EXPECT_EQ(kept.preferredTransform(), (gfx::AffineTransform{0, 1, -1, 0, 48, 0}));
    EXPECT_NEAR(kept.nominalFrameRate(), 30, 0.01);
    auto video = av::VideoComposition::withPropertiesOfAsset(*snapshot);
    // The render size applies the transform, so 64×48 becomes 48×64.
    EXPECT_EQ(video->renderSize(), (gfx::Size{48, 64}));
    // The frame duration comes from the nominal 30 fps.
    EXPECT_NEAR(video->frameDuration().seconds(), 1.0 / 30, 1e-6);
}

// Counts frames and cancels its export at the fifth.
struct CancelAtFifth : av::VideoCompositionAnimationTool {
    // A weak reference lets the tool reach its session without owning it.
    std::weak_ptr<ExportSession> session;
    std::atomic<int> frames{0};
    // Cancels at the fifth composed frame, and the counter shows how many frames were composed in
    // all.
    void composeFrame(gfx::BitmapSurface&, const MediaTime&) override {
        if (++frames == 5)
            if (auto s = session.lock()) s->cancelExport();
    }
};

// Two clips (red, then blue, each with a 440 Hz tone) both sped up by 1.3,
// the sound lowered for a while by the mix.
TEST_F(VideoCompositionTest, ScaledClipsExportWithRetimedPicturesStretchedSoundAndVolumeSteps) {
    // These clips keep their sound, which is source track 2.
    auto red = clip("red", gfx::Color::red(), 2);
    auto blue = clip("blue", gfx::Color::blue(), 2);
    ASSERT_TRUE(red && blue);
    auto composition = MutableComposition::composition();
    auto video = composition->addMutableTrack(MediaType::Video);
    auto audio = composition->addMutableTrack(MediaType::Audio);
    // Red fills [0, 2) and blue fills [2, 4) on both tracks.
    for (const auto& [asset, at] : {std::pair{red, 0.0}, std::pair{blue, 2.0}}) {
        ASSERT_TRUE(video->insertTimeRange(span(0, 2), *asset, 1, seconds(at)));
        ASSERT_TRUE(audio->insertTimeRange(span(0, 2), *asset, 2, seconds(at)));
    }
    // 4 / 1.3 ≈ 3.077 s.
    const double length = 4 / 1.3;
    for (const auto& track : {video, audio})
        ASSERT_TRUE(track->scaleTimeRange(span(0, 4), MediaTime::fromSeconds(length, 600)));
    // Volume drops to 0.2 at 1.2 s and returns to 1.0 at 2.2 s.
    auto quiet = av::AudioMixInputParameters::make(audio->trackId());
    quiet->setVolume(0.2f, seconds(1.2));
    auto loud = av::AudioMixInputParameters::make(audio->trackId());
    loud->setVolume(1.0f, seconds(2.2));
    // Track 9 does not exist. The expected levels show that its zero volume reaches no track.
    auto missing = av::AudioMixInputParameters::make(9);
    missing->setVolume(0.0f, seconds(0));

    auto session = ExportSession::create(composition, av::kExportPresetHighestQuality);
    ASSERT_TRUE(session);
    // The export still carries sound, because the session took its snapshot at creation.
    composition->removeTrack(audio);  // the session holds its own snapshot
    // The parameters are given out of time order. The levels checked below still step by time.
    session->setAudioMix(av::AudioMix::make({loud, quiet, missing}));
    // The video composition is built from the session's snapshot, not from the edited composition.
    session->setVideoComposition(
        av::VideoComposition::withPropertiesOfAsset(*session->composition()));
    const auto out = home.path() / "scaled.mp4";
    session->setOutputPath(out.string());
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed)
        << (session->error() ? session->error()->text : "");

    auto result = Asset::open(out.string());
    ASSERT_TRUE(result);
    const auto* picture = result->firstTrack(MediaType::Video);
    const auto* sound = result->firstTrack(MediaType::Audio);
    ASSERT_TRUE(picture && sound);
    EXPECT_EQ(picture->codecName,
              ExportSession::videoEncoderName() == "libx264" ? "h264" : "mpeg4");
    EXPECT_EQ(sound->codecName, "aac");
    // The duration must be within one frame, 1/30 s.
    EXPECT_NEAR(result->duration().seconds(), length, 1.0 / 30);
    EXPECT_NEAR(picture->timeRange.duration.seconds(), length, 1.0 / 30);
    // Red until 2 / 1.3 ≈ 1.54 s, blue after.
    for (const auto& [t, colour] : {std::pair{0.2, gfx::Color::red()},
                                    {1.45, gfx::Color::red()},
                                    {1.65, gfx::Color::blue()},
                                    {3.0, gfx::Color::blue()}})
        EXPECT_TRUE(near(colourAt(result, t, 80, 60), colour)) << t;
    // The pitch stays while the tempo changes.
    EXPECT_NEAR(frequency(out, 0.2, 1.1), 440, 4);
    // In blue's part, after the change.
    EXPECT_NEAR(frequency(out, 2.4, 3.0), 440, 4);
    // Full, a fifth from 1.2 s, full again from 2.2 s.
    const auto levels = zvtest::levelsPerWindow(out, 0.2);
    // With 0.2 s windows, window 2 covers 0.4–0.6 s (full), window 8 covers 1.6–1.8 s (lowered)
    // and window 12 covers 2.4–2.6 s (full again). 14 windows span 2.8 s.
    ASSERT_GE(levels.size(), 14u);
    const double full = levels[2], lowered = levels[8], back = levels[12];
    // A full level above 0.2 means there is real sound to take a ratio of.
    EXPECT_GT(full, 0.2);
    EXPECT_NEAR(lowered / full, 0.2, 0.05);
    EXPECT_NEAR(back / full, 1.0, 0.15);

    // Cancelled midway: no file, and the status says why.
    auto cancelled = ExportSession::create(session->composition(), av::kExportPresetHighestQuality);
    // The second export reuses the first session's snapshot.
    auto tool = std::make_shared<CancelAtFifth>();
    tool->session = cancelled;
    auto drawn = av::VideoComposition::withPropertiesOfAsset(*cancelled->composition());
    drawn->setAnimationTool(tool);
    cancelled->setVideoComposition(drawn);
    const auto gone = home.path() / "cancelled.mp4";
    cancelled->setOutputPath(gone.string());
    run(*cancelled);
    EXPECT_EQ(cancelled->status(), Status::Cancelled);
    // No frame is composed after the cancel.
    EXPECT_EQ(tool->frames, 5);
    // A cancelled export leaves no partial file.
    EXPECT_FALSE(fs::exists(gone));
}

// Clips on two tracks joined into a square: each shifted up by 8 rows so its
// top band is cut off; the first on top until its opacity drops at its end.
TEST_F(VideoCompositionTest, LayerInstructionsPlaceTracksByTransformAndOpacity) {
    // 96×128 frames with an 8-row white band along the top.
    zvtest::VideoFixture tall;
    tall.width = 96;
    tall.height = 128;
    tall.withAudio = false;
    tall.bandRows = 8;
    tall.band = gfx::Color::whiteColor();
    auto red = clip("red", gfx::Color::red(), 1, tall);
    auto blue = clip("blue", gfx::Color::blue(), 1, tall);
    ASSERT_TRUE(red && blue);
    auto composition = MutableComposition::composition();
    std::vector<std::shared_ptr<av::VideoCompositionLayerInstruction>> layers;
    // The cursor places red in [0, 1) and blue in [1, 2).
    double cursor = 0;
    for (const auto& asset : {red, blue}) {
        auto track = composition->addMutableTrack(MediaType::Video);
        ASSERT_TRUE(track->insertTimeRange(span(0, 1), *asset, 1, seconds(cursor)));
        auto layer = av::VideoCompositionLayerInstruction::make(track->trackId());
        // Shifting up 8 rows from the start puts the band above the picture.
        layer->setTransform(gfx::AffineTransform::makeTranslation(0, -8), seconds(0));
        cursor += 1;
        // Each layer's opacity drops to 0 where its clip ends, so red gives way to blue at 1 s.
        layer->setOpacity(0, seconds(cursor));
        layers.push_back(layer);
    }
    auto video = av::VideoComposition::make();
    // The 96×96 square shows source rows 8 to 103 of the 128-row clip. Row 93 shows source row
    // 101, which is solid colour.
    video->setRenderSize({96, 96});
    video->setFrameDuration(MediaTime::make(1, 30));
    // One instruction covers both seconds, with red's layer first, on top.
    video->setInstructions({{span(0, cursor), layers}});

    auto session = ExportSession::create(composition, av::kExportPresetMediumQuality);
    ASSERT_TRUE(session);
    session->setVideoComposition(video);
    session->setOutputPath((home.path() / "square.mp4").string());
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed)
        << (session->error() ? session->error()->text : "");
    auto result = Asset::open(session->outputPath());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->firstTrack(MediaType::Video)->naturalSize, (gfx::Size{96, 96}));
    // The clips are silent, so the export has no audio stream.
    EXPECT_FALSE(result->firstTrack(MediaType::Audio)) << "no sound, no audio stream";
    for (const auto& [t, colour] : {std::pair{0.5, gfx::Color::red()}, {1.5, gfx::Color::blue()}}) {
        // Without the shift, row 2 would show the white band.
        EXPECT_TRUE(near(colourAt(result, t, 48, 2), colour)) << t << ": the band is cut off";
        EXPECT_TRUE(near(colourAt(result, t, 48, 93), colour)) << t << ": the rows below fill in";
    }
}

}  // namespace video_composition_test
