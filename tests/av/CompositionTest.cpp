/*
 * Builds audio compositions out of the tracks of separate files and exports them as M4A. The
 * fixture makes each part by writing a WAV, either a tone or silence, and converting it through
 * the M4A preset. `joined` then lays the parts end to end, each on its own audio track. `run`
 * starts an export and blocks on the test clock until the completion handler fires, so every
 * status or file check after it sees a finished session. The tests cover how insertion splits
 * segments, the timing and levels of a joined export, and the failures for a removed source or an
 * empty composition.
 */
#include "platform/av/Composition.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/av/ExportSession.h"
#include "platform/av/MediaError.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::Asset;
using av::ExportSession;
using av::MediaTime;
using av::MutableComposition;
using av::TimeRange;
using Status = av::ExportSession::Status;

MediaTime seconds(double s) {
    return MediaTime::fromSeconds(s, 600);
}

class CompositionTest : public zvtest::PlatformTest {
  protected:
    // An AAC M4A part: a tone, or silence.
    std::shared_ptr<Asset> part(const std::string& name, double length, bool loud) {
        // The 8000 and 2 reappear below as the sample rate and channel count the joined export
        // must keep. An amplitude of 0 makes the silent part.
        const auto wav = zvtest::makeToneWav(home.path() / (name + ".wav"), length, 8000, 2, 440,
                                             loud ? 0.5 : 0);
        const auto path = home.path() / (name + ".m4a");
        // Converting through the same M4A preset as the final export makes each part an AAC file,
        // like the recorder's parts.
        auto session = ExportSession::create(Asset::open(wav.string()), av::kExportPresetAppleM4A);
        EXPECT_TRUE(session);
        session->setOutputPath(path.string());
        // Waits for the conversion, so the file exists before it is opened. A failed conversion
        // shows up as a null asset, reported with the part's name.
        run(*session);
        auto asset = Asset::open(path.string());
        EXPECT_TRUE(asset) << name;
        return asset;
    }
    // Each source after the one before, on a track of its own, as the
    // recorder in parts joins them.
    std::shared_ptr<MutableComposition> joined(const std::vector<std::shared_ptr<Asset>>& parts) {
        auto composition = MutableComposition::composition();
        // The running insertion point. For parts of 2, 3 and 4 s, the parts start at 0, 2 and 5 s
        // and end at 9 s.
        MediaTime at = MediaTime::zero();
        for (const auto& p : parts) {
            auto track = composition->addMutableTrack(av::MediaType::Audio);
            const auto* source = p->firstTrack(av::MediaType::Audio);
            // Inserts the whole source, from zero for its full duration.
            EXPECT_TRUE(track->insertTimeRange(TimeRange::make(MediaTime::zero(), p->duration()),
                                               *p, *source, at));
            at = at + p->duration();
        }
        return composition;
    }
    void run(ExportSession& session) {
        std::atomic<bool> done{false};
        // `done` is atomic because the handler can run on another thread than the one polling it.
        session.exportAsynchronously([&] { done = true; });
        // If the 60-second wait runs out, this ASSERT records a fatal failure but returns only
        // from `run`. The calling test goes on.
        ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 60));
    }
    std::shared_ptr<ExportSession> exporter(std::shared_ptr<MutableComposition> composition,
                                            const fs::path& out) {
        auto session = ExportSession::create(std::move(composition), av::kExportPresetAppleM4A);
        EXPECT_TRUE(session);
        // `create` can return null for a preset the composition does not fit. The path is set only
        // on a real session, so callers can still ASSERT on the result.
        if (session) session->setOutputPath(out.string());
        return session;
    }
};

// Inserting b (1 s) at 0.5 s into a (2 s) splits a. The result is a[0, 0.5) at 0, then b at 0.5,
// then the rest of a from source 0.5 shifted to 1.5, for 3 s in all.
TEST_F(CompositionTest, InsertingMovesLaterSegmentsAndSplitsTheOneItFallsIn) {
    auto a = part("a", 2, true), b = part("b", 1, false);
    auto composition = MutableComposition::composition();
    auto track = composition->addMutableTrack(av::MediaType::Audio);
    EXPECT_EQ(track->trackId(), 1);
    EXPECT_EQ(composition->addMutableTrack(av::MediaType::Audio)->trackId(), 2);
    EXPECT_FALSE(composition->addMutableTrack(av::MediaType::Audio, 1)) << "id taken";
    const auto& sa = *a->firstTrack(av::MediaType::Audio);
    const auto& sb = *b->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(
        track->insertTimeRange(TimeRange::make(seconds(0), seconds(2)), *a, sa, seconds(0)));
    ASSERT_TRUE(
        track->insertTimeRange(TimeRange::make(seconds(0), seconds(1)), *b, sb, seconds(0.5)));
    // The segments are expected in target order. For the third, sourceStart 0.5 is where the split
    // fell in a, and targetStart is 0.5 + 1 = 1.5.
    const auto& s = track->segments();
    ASSERT_EQ(s.size(), 3u);
    struct Expect {
        const Asset* source;
        double sourceStart, targetStart, length;
    } expected[] = {{a.get(), 0, 0, 0.5}, {b.get(), 0, 0.5, 1}, {a.get(), 0.5, 1.5, 1.5}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i].sourceUrl, expected[i].source->url()) << i;
        EXPECT_DOUBLE_EQ(s[i].sourceRange.start.seconds(), expected[i].sourceStart) << i;
        EXPECT_DOUBLE_EQ(s[i].targetRange.start.seconds(), expected[i].targetStart) << i;
        EXPECT_DOUBLE_EQ(s[i].targetRange.duration.seconds(), expected[i].length) << i;
    }
    // Two seconds of a plus one of b.
    EXPECT_DOUBLE_EQ(composition->duration().seconds(), 3);

    // Each rejected insert passes `err` and must leave the track as it was.
    foundation::Error err;
    EXPECT_FALSE(
        track->insertTimeRange(TimeRange::make(seconds(0), seconds(0)), *a, sa, seconds(0), &err))
        << "empty range";
    EXPECT_FALSE(
        track->insertTimeRange(TimeRange::make(seconds(5), seconds(1)), *a, sa, seconds(0), &err))
        << "starts past the source";
    // A video track cannot take a range of an audio source track.
    auto video = composition->addMutableTrack(av::MediaType::Video);
    EXPECT_FALSE(
        video->insertTimeRange(TimeRange::make(seconds(0), seconds(1)), *a, sa, seconds(0), &err))
        << "kind differs";
}

// Parts join end to end into one AAC file: each part's sound lands where the
// parts before it end.
TEST_F(CompositionTest, JoinedPartsExportAsOneM4aWithEachPartInItsPlace) {
    const auto out = home.path() / "joined.m4a";
    auto session =
        exporter(joined({part("p1", 2, true), part("p2", 3, false), part("p3", 4, true)}), out);
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->asset());
    run(*session);
    ASSERT_EQ(session->status(), Status::Completed)
        << (session->error() ? session->error()->text : "");
    auto result = Asset::open(out.string());
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->duration().seconds(), 9, 0.15);
    const auto* audio = result->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codecName, "aac");
    EXPECT_EQ(audio->sampleRate, 8000);
    EXPECT_EQ(audio->channelCount, 2);
    // Tone, silence, tone, with half a second at each edge for the codec's delay.
    zvtest::expectLevels(out, {{0, 1.5, true}, {2.5, 4.5, false}, {5.5, 8.5, true}});
}

TEST_F(CompositionTest, AMissingOrSilentSourceFailsAndLeavesNoFile) {
    auto good = part("good", 1, true);
    const auto gone = home.path() / "gone.m4a";
    fs::copy_file(good->url(), gone);
    auto goneAsset = Asset::open(gone.string());
    ASSERT_TRUE(goneAsset);
    struct Case {
        const char* name;
        std::shared_ptr<MutableComposition> composition;
        long code;
    } cases[] = {
        {"source removed", joined({good, goneAsset}), av::kMediaErrorFileNotFound},
        {"no audio at all", MutableComposition::composition(), av::kMediaErrorNoAudioTrack},
    };
    fs::remove(gone);
    for (const auto& c : cases) {
        const auto out = home.path() / (std::string(c.name) + ".m4a");
        auto session = exporter(c.composition, out);
        ASSERT_TRUE(session) << c.name;
        run(*session);
        EXPECT_EQ(session->status(), Status::Failed) << c.name;
        ASSERT_TRUE(session->error()) << c.name;
        EXPECT_EQ(session->error()->code, c.code) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
    EXPECT_FALSE(ExportSession::create(joined({good}), av::kExportPresetMediumQuality))
        << "no video to export";
}

}  // namespace
