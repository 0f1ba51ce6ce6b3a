/*
 * Drives a remix draft through its timeline rules: clips with their voices laid end to end, and
 * sound effects and stickers sharing one lane inside the video. It also covers subtitles pushed
 * along inside their clip, visibility at a given time, and scaling by the voice preset's speed.
 * Times use at(n) for n units at timescale 600, at(n, scale), or seconds(s), and placed<T> gives
 * an item a start and a duration. itemRows counts the rows the draft writes to its SQLite store,
 * so each add and delete is checked both in memory and in storage.
 */
#include <gtest/gtest.h>

#include "camera/ZVAudioItem.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/support/RawSqliteFile.h"

namespace {

using namespace camtest;

class RemixTimelineTest : public RemixTest {
  protected:
    // Rows of t_remix_draft_item in the signed-in user's store.
    long long itemRows() {
        // Opens the signed-in user's remix.data directly; the count is −1 when the query yields no
        // row.
        zvtest::RawSqliteFile raw(remixDirectory() + "remix.data");
        const auto rows = raw.rows("SELECT count(*) FROM t_remix_draft_item");
        return rows.empty() ? -1 : std::stoll(rows[0]);
    }
    template <class T>
    static std::vector<double> starts(const std::vector<std::shared_ptr<T>>& list) {
        std::vector<double> out;
        for (const auto& x : list) out.push_back(x->startTimeInTimeline().seconds());
        return out;
    }
};

// A remix not yet saved has price −1, status 0 and no draft id, both presets set to normal, and
// zero length.
TEST_F(RemixTimelineTest, ANewRemixHasTheDefaultsOfAnEmptyDraft) {
    ZVRemix remix;
    EXPECT_EQ(remix.price(), -1);
    EXPECT_EQ(remix.status(), 0);
    EXPECT_FALSE(remix.draftId());
    ASSERT_TRUE(remix.soundConfig());
    ASSERT_TRUE(remix.titleConfig());
    EXPECT_EQ(remix.soundConfig()->resourceId(), "normal");
    EXPECT_EQ(remix.titleConfig()->resourceId(), "normal");
    EXPECT_EQ(remix.getTotalTime(), av::MediaTime::zero());
}

struct SegmentCase {
    const char* name;
    av::MediaTime clip, voice;
    av::MediaTime clipAfter, voiceAfter;
};

// addVideoItem starts both halves at the end of the timeline (here zero, despite their placed
// start of 99) and cuts the longer to the shorter, each at its own timescale. A 3.2 s clip (1920)
// against a 3.0 s voice (48000 / 16000) drops to 1800, and a 3.4 s voice (54400) drops to 48000. A
// voice with an invalid duration takes the clip's.
TEST_F(RemixTimelineTest, ASegmentCutsTheLongerOfClipAndVoiceToTheShorter) {
    const SegmentCase cases[] = {
        {"voice shorter: the clip is cut at 600", at(1920), at(48000, 16000), at(1800),
         at(48000, 16000)},
        {"voice longer: the voice is cut at its own scale", at(1800), at(54400, 16000), at(1800),
         at(48000, 16000)},
        {"equal", at(1800), at(48000, 16000), at(1800), at(48000, 16000)},
        {"voice without sound: the clip stays whole", at(1800), av::MediaTime::invalid(), at(1800),
         at(1800)},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto remix = std::make_shared<ZVRemix>();
        // The draft is updated before any item is added; both halves must then carry item ids.
        remix->updateRemixDraft();
        auto video = placed<ZVVideoItem>(at(99), c.clip);
        auto voice = placed<ZVAudioItem>(at(99), c.voice);
        remix->addVideoItem(video, voice);
        EXPECT_EQ(video->startTimeInTimeline(), av::MediaTime::zero());
        EXPECT_EQ(voice->startTimeInTimeline(), av::MediaTime::zero());
        EXPECT_EQ(video->timeRange().duration, c.clipAfter);
        EXPECT_EQ(voice->timeRange().duration, c.voiceAfter);
        EXPECT_EQ(voice->timeRange().duration.timescale, c.voiceAfter.timescale);
        EXPECT_EQ(remix->getTotalTime(), c.clipAfter);
        EXPECT_TRUE(video->itemId() && voice->itemId()) << "both are stored";
    }
}

TEST_F(RemixTimelineTest, ClipsFollowEachOtherAndAMissingHalfAddsNothing) {
    // The second clip and its voice start at 3 s, where the first clip ends, and the voice keeps
    // timescale 16000. The total is 3 + 2 = 5 s, and the last clip begins at 3000 ms.
    auto remix = remixWithClips({3.0, 2.0});
    ASSERT_EQ(remix->videos().size(), 2u);
    EXPECT_EQ(remix->videos()[1]->startTimeInTimeline(), seconds(3));
    EXPECT_EQ(remix->audios()[1]->startTimeInTimeline(), seconds(3));
    EXPECT_EQ(remix->audios()[1]->startTimeInTimeline().timescale, 16000);
    EXPECT_EQ(remix->getTotalTime(), seconds(5));
    EXPECT_EQ(remix->getWholeTimeOfVideoInMilliSecond(), 5000);
    EXPECT_EQ(remix->lastVideoTimeOffsetInMilliSecond(), 3000);

    // A clip without a voice, or a voice without a clip, is dropped: both lists stay at two, and
    // the store keeps four rows, a clip and a voice for each segment.
    remix->addVideoItem(placed<ZVVideoItem>(at(0), seconds(1)), nullptr);
    remix->addVideoItem(nullptr, placed<ZVAudioItem>(at(0), seconds(1)));
    EXPECT_EQ(remix->videos().size(), 2u);
    EXPECT_EQ(remix->audios().size(), 2u);
    EXPECT_EQ(itemRows(), 4);
}

struct EffectCase {
    const char* name;
    av::MediaTime start, duration;
    bool accepted;
    av::MediaTime durationAfter;
};

// With 5 s of video, an effect may start anywhere up to and including 5 s, and its duration is cut
// to 5 − start: from 4 s, 2 s becomes 1 s, and from 5 s it becomes zero. Starting 1 ms later it is
// refused, left uncut, and no row is written. Both effect kinds follow the same rule.
TEST_F(RemixTimelineTest, AnEffectMustStartWithinTheVideoAndIsCutToItsEnd) {
    const EffectCase cases[] = {
        {"inside", seconds(1), seconds(2), true, seconds(2)},
        {"runs past the end", seconds(4), seconds(2), true, seconds(1)},
        {"starts at the end", seconds(5), seconds(2), true, av::MediaTime::zero()},
        {"starts after the end", at(5001, 1000), seconds(2), false, seconds(2)},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool sticker : {false, true}) {
            auto remix = remixWithClips({3.0, 2.0});
            const long long rowsBefore = itemRows();
            std::shared_ptr<ZVRemixItem> effect =
                sticker ? std::shared_ptr<ZVRemixItem>(placed<ZVImageItem>(c.start, c.duration))
                        : std::shared_ptr<ZVRemixItem>(placed<ZVSoundItem>(c.start, c.duration));
            EXPECT_EQ(remix->addRemixItem(effect), c.accepted);
            EXPECT_EQ(effect->timeRange().duration, c.durationAfter);
            EXPECT_GE(effect->timeRange().duration, av::MediaTime::zero());
            EXPECT_EQ(itemRows(), rowsBefore + (c.accepted ? 1 : 0));
            EXPECT_EQ(remix->sounds().size() + remix->images().size(), c.accepted ? 1u : 0u);
        }
    }
}

// Sounds are inserted by start, not appended: 3, 1, 2 come out as 1, 2, 3.
TEST_F(RemixTimelineTest, EffectsAreKeptInOrderOfStart) {
    auto remix = remixWithClips({5.0});
    for (double s : {3.0, 1.0, 2.0})
        ASSERT_TRUE(remix->addRemixItem(placed<ZVSoundItem>(seconds(s), seconds(0.5))));
    EXPECT_EQ(starts(remix->sounds()), (std::vector<double>{1, 2, 3}));
}

// A title preset and null have no list and are refused. removeRemixItem still deletes the stored
// row with the item's id, so a preset carrying the sound's id removes the sound's row while the
// sounds list keeps the sound.
TEST_F(RemixTimelineTest, ThingsWithoutAListAreRefusedButTheirRowIsStillDeleted) {
    auto remix = remixWithClips({2.0});
    auto preset = std::make_shared<ZVTitleConfigItem>();
    EXPECT_FALSE(remix->addRemixItem(preset));
    EXPECT_FALSE(remix->addRemixItem(nullptr));

    auto sound = placed<ZVSoundItem>(seconds(0.5), seconds(0.5));
    ASSERT_TRUE(remix->addRemixItem(sound));
    const long long rows = itemRows();
    // A stray row of an item kind without a list goes too.
    preset->setItemId(sound->itemId());
    remix->removeRemixItem(preset);
    EXPECT_EQ(itemRows(), rows - 1);
    EXPECT_EQ(remix->sounds().size(), 1u) << "the list is left alone";
}

struct OverlapCase {
    const char* name;
    av::MediaTime start, duration;
    bool allowed;
};

TEST_F(RemixTimelineTest, SoundEffectsAndStickersShareOneLane) {
    // A sound effect from 1 s to 2 s.
    const OverlapCase cases[] = {
        {"touches its end", seconds(2), seconds(1), true},
        {"ends at its start", seconds(0.5), seconds(0.5), true},
        {"overlaps by one unit", at(1199), seconds(1), false},
        {"lies within it", seconds(1.2), seconds(0.2), false},
        {"covers it", seconds(0.5), seconds(2), false},
    };
    // Ranges that only touch at an end are allowed. Sharing any time is refused, even 1199 / 600 ≈
    // 1.998 s against an end at 2 s. The lane is shared, so stickers and sounds meet the same
    // test.
    auto remix = remixWithClips({5.0});
    ASSERT_TRUE(remix->addRemixItem(placed<ZVSoundItem>(seconds(1), seconds(1))));
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remix->canAddResourceItem(placed<ZVImageItem>(c.start, c.duration)), c.allowed);
        EXPECT_EQ(remix->canAddResourceItem(placed<ZVSoundItem>(c.start, c.duration)), c.allowed);
    }
    // And a sticker blocks sound effects the same way.
    ASSERT_TRUE(remix->addRemixItem(placed<ZVImageItem>(seconds(3), seconds(1))));
    // The sticker covers 3 s to 4 s: a sound from 3.5 s overlaps it, and one from 4 s only touches
    // it.
    EXPECT_FALSE(remix->canAddResourceItem(placed<ZVSoundItem>(seconds(3.5), seconds(1))));
    EXPECT_TRUE(remix->canAddResourceItem(placed<ZVSoundItem>(seconds(4), seconds(1))));
}

// Deleting the last clip (3 s to 5 s) removes the clip, its voice, and every effect and subtitle
// that starts inside it, the clip's start and end included. That takes the sounds at 3.6 s and 5
// s, the sticker at 4 s and the subtitle at 3 s, six rows in all. The sound from 2.5 s starts in
// the first clip and stays.
TEST_F(RemixTimelineTest, DeletingTheLastClipTakesWhatStartsInsideIt) {
    auto remix = remixWithClips({3.0, 2.0});
    auto keptSound = placed<ZVSoundItem>(seconds(2.5), seconds(1));
    auto soundAtStart = placed<ZVSoundItem>(seconds(3.6), seconds(0.2));
    auto soundAtEnd = placed<ZVSoundItem>(seconds(5), seconds(0));
    auto sticker = placed<ZVImageItem>(seconds(4), seconds(0.5));
    for (const auto& item : std::initializer_list<std::shared_ptr<ZVRemixItem>>{
             keptSound, soundAtStart, soundAtEnd, sticker})
        ASSERT_TRUE(remix->addRemixItem(item));
    auto earlyTitle = placed<ZVTitleItem>(seconds(1), seconds(1));
    auto lateTitle = placed<ZVTitleItem>(seconds(3), seconds(1));
    remix->addRemixItem(earlyTitle);
    remix->addRemixItem(lateTitle);
    const long long rows = itemRows();

    remix->deleteLastVideoItem();
    EXPECT_EQ(remix->videos().size(), 1u);
    EXPECT_EQ(remix->audios().size(), 1u);
    ASSERT_EQ(remix->sounds().size(), 1u);
    EXPECT_EQ(remix->sounds()[0], keptSound);
    EXPECT_EQ(keptSound->timeRange().duration, seconds(1)) << "keeps its full length";
    EXPECT_TRUE(remix->images().empty());
    ASSERT_EQ(remix->titles().size(), 1u);
    EXPECT_EQ(remix->titles()[0], earlyTitle);
    EXPECT_EQ(itemRows(), rows - 6);
    EXPECT_EQ(remix->getTotalTime(), seconds(3));

    // The second call deletes the first clip, and the third finds no clip left.
    remix->deleteLastVideoItem();
    remix->deleteLastVideoItem();  // nothing left: nothing happens
    EXPECT_TRUE(remix->videos().empty());
    EXPECT_EQ(remix->getTotalTime(), av::MediaTime::zero());
}

// Each subtitle starts at the clip's start plus its own offset, but never before the previous one
// ends, and is cut at the clip's end to zero length rather than a negative one. The second clip
// spans 3 s to 6 s. Offsets 0, 0.5 and 2.5 give 3–4, then 4–5 because 3.5 falls inside the first,
// then 5.5 cut to 0.5 s.
TEST_F(RemixTimelineTest, RecognisedSubtitlesFollowEachOtherInsideTheirClip) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> relative;  // start, duration
        std::vector<std::pair<double, double>> placed;    // on the timeline
    };
    const Case cases[] = {
        {"pushed behind, cut at the end",
         {{0, 1}, {0.5, 1}, {2.5, 1}},
         {{3, 1}, {4, 1}, {5.5, 0.5}}},
        {"pushed to the end: empty", {{0, 3}, {1, 1}}, {{3, 3}, {6, 0}}},
        {"starting past the end: empty, not negative", {{3.5, 1}}, {{6.5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto remix = remixWithClips({3.0, 3.0});
        const auto clip = remix->videos()[1];
        std::vector<std::shared_ptr<ZVTitleItem>> titles;
        for (auto [start, duration] : c.relative)
            titles.push_back(placed<ZVTitleItem>(seconds(start), seconds(duration)));
        remix->addTitleItems(titles, clip);
        ASSERT_EQ(remix->titles().size(), c.placed.size());
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            EXPECT_DOUBLE_EQ(remix->titles()[i]->startTimeInTimeline().seconds(),
                             c.placed[i].first);
            EXPECT_DOUBLE_EQ(remix->titles()[i]->timeRange().duration.seconds(),
                             c.placed[i].second);
            EXPECT_EQ(remix->titles()[i]->config(), remix->titleConfig());
            EXPECT_TRUE(remix->titles()[i]->itemId());
        }
        // The replacement check runs for the first case only.
        if (&c != &cases[0]) continue;
        // Subtitles of the first clip stay when the second's are replaced.
        remix->addTitleItems({placed<ZVTitleItem>(seconds(1), seconds(1))}, remix->videos()[0]);
        remix->deleteTitleItemsInVideo(clip);
        ASSERT_EQ(remix->titles().size(), 1u);
        EXPECT_EQ(remix->titles()[0]->startTimeInTimeline(), seconds(1));
    }
}

// Both checks exclude the start and the end of a span. The subtitle from 1 s to 2 s shows only at
// 1.5 s, and the sound from 2 s to 3 s only at 2.5 s. The subtitle of spaces and a tab never
// shows.
TEST_F(RemixTimelineTest, VisibilityExcludesBothEndsAndBlankSubtitles) {
    auto remix = remixWithClips({5.0});
    auto title = placed<ZVTitleItem>(seconds(1), seconds(1));
    title->setTitle("你好");
    auto blank = placed<ZVTitleItem>(seconds(3), seconds(1));
    blank->setTitle(" \t ");
    remix->addRemixItem(title);
    remix->addRemixItem(blank);
    remix->addRemixItem(placed<ZVSoundItem>(seconds(2), seconds(1)));

    const struct {
        double t;
        bool title, sound;
    } cases[] = {{1.0, false, false}, {1.5, true, false},  {2.0, false, false},
                 {2.5, false, true},  {3.0, false, false}, {3.5, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(remix->isShowTitleItemForCMTime(seconds(c.t)), c.title);
        EXPECT_EQ(remix->isShowSoundItemForCMTime(seconds(c.t)), c.sound);
    }
}

// With a preset speed of 2, timeline times are divided by 2 for playback. getResourcesTimeRange
// lists the start and length of the sound (4 s and 2 s become 2 and 1), then of the sticker (1 s
// and 0.5 s become 0.5 and 0.25); the subtitle is not included.
TEST_F(RemixTimelineTest, TheVoicePresetSpeedScalesMarksAndOverlays) {
    TestBundle bundle;
    bundle.add(3, "fast", R"({"speed": 2, "rate": 0, "tempo": 100, "pitch": 0})");
    auto remix = remixWithClips({6.0});
    remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId("fast"));
    ASSERT_TRUE(remix->soundConfig());

    auto sound = placed<ZVSoundItem>(seconds(4), seconds(2));
    auto sticker = placed<ZVImageItem>(seconds(1), seconds(0.5));
    auto title = placed<ZVTitleItem>(seconds(1.5), seconds(1));
    for (const auto& item :
         std::initializer_list<std::shared_ptr<ZVRemixItem>>{sound, sticker, title})
        ASSERT_TRUE(remix->addRemixItem(item));
    EXPECT_EQ(remix->getResourcesTimeRange(), (std::vector<double>{2, 1, 0.5, 0.25}));

    // Plain views are set on the items so that updateViewForCMTime can switch their opacity. The
    // title view carries a sublayer named border, whose opacity follows the subtitle's.
    auto soundView = std::make_shared<ui::View>();
    auto stickerView = std::make_shared<ui::View>();
    auto titleView = std::make_shared<ui::View>();
    auto border = ui::Layer::layer();
    border->setName("border");
    titleView->layer()->addSublayer(border);
    sound->setView(soundView);
    sticker->setView(stickerView);
    title->setView(titleView);

    // Playback 1 s is timeline 2 s: the subtitle shows, nothing else does.
    remix->updateViewForCMTime(seconds(1), true);
    EXPECT_EQ(titleView->layer()->opacity(), 1);
    EXPECT_EQ(border->opacity(), 1);
    EXPECT_EQ(stickerView->layer()->opacity(), 0);
    EXPECT_EQ(soundView->layer()->opacity(), 0);
    // Playback 2 s is timeline 4 s: the sound effect's start is included.
    remix->updateViewForCMTime(seconds(2), false);
    EXPECT_EQ(titleView->layer()->opacity(), 0);
    EXPECT_EQ(border->opacity(), 0);
    EXPECT_EQ(soundView->layer()->opacity(), 1);
    // Its end is not.
    remix->updateViewForCMTime(seconds(3), false);
    EXPECT_EQ(soundView->layer()->opacity(), 0);
}

// setTitleConfig gives the new style to every existing subtitle. resetToDefault sets the remix's
// own style back to normal but leaves each subtitle's style as it was.
TEST_F(RemixTimelineTest, TheStyleGoesToEverySubtitleAndResetKeepsTheirs) {
    TestBundle bundle;
    bundle.add(2, "shaonv", R"({"fontColor": "ff6fa8"})");
    auto remix = remixWithClips({3.0});
    remix->addTitleItems({placed<ZVTitleItem>(seconds(0), seconds(1))}, remix->videos()[0]);
    auto style = ZVTitleConfigItem::initWithResourceId("shaonv");
    remix->setTitleConfig(style);
    EXPECT_EQ(remix->titles()[0]->config(), style);
    remix->resetToDefault();
    EXPECT_EQ(remix->titleConfig()->resourceId(), "normal");
    EXPECT_EQ(remix->titles()[0]->config(), style);
}

}  // namespace
