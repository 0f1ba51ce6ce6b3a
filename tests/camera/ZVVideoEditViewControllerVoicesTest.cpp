/*
 * Tests the video editor's handling of recorded voices: applying a voice preset, recognising each
 * clip's speech into subtitles, retrying failed clips, and keeping reports from other editors
 * away. Clips are built from a silent video plus a 16 kHz mono recording, synthesised with
 * espeak-ng when speech is wanted. The editor is opened on each remix, and the tests wait on its
 * task counters: totleVoiceTask is the batch size and finishVoiceCount is how many have reported.
 * Statuses, subtitles and the stored draft are then compared with the expected results.
 * Recognition is switched to English for each test and restored afterwards, because the
 * recognition manager is shared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "camera/ZVAudioItem.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "media/ZVVoiceRecognitionSetting.h"
#include "platform/av/AudioFile.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/camera/VideoEditTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

using namespace camtest;
namespace fs = std::filesystem;

constexpr char kPhrase[] = "one two three four five";

// The fixture shares the singleton recognition setting, the recognition manager and analytics with
// every other test, so it sets them on entry and restores them on exit.
class VideoEditVoicesTest : public VideoEditTest {
  protected:
    VideoEditVoicesTest() {
        // Recognition here knows English only.
        ZVVoiceRecognitionSetting::sharedInstance().language = ZVVoiceRecognitionSetting::english();
        // The recogniser is rebuilt after the language changes, so recognition uses the new
        // setting.
        ZVVoiceRecognitionManager::sharedInstance().reconfigureRecognizerForTesting();
        // The counts are cleared so that each preset test can expect exactly one "soundcf_" event
        // per tap.
        kits::Analytics::shared().reset();
    }
    ~VideoEditVoicesTest() override {
        // Restoring the default and rebuilding the recogniser again keeps the English setting from
        // leaking into later tests.
        ZVVoiceRecognitionSetting::sharedInstance().defaultSetting();
        ZVVoiceRecognitionManager::sharedInstance().reconfigureRecognizerForTesting();
    }

    // A recording as the voice recorder leaves it (16 kHz mono PCM in a Core
    // Audio file): `lead` seconds of silence, then the phrase spoken by
    // espeak-ng (none: silence), then silence up to `seconds`.
    std::optional<std::string> recording(const std::string& name, bool spoken, double lead,
                                         double seconds) {
        const av::PcmFormat format{16000, 1, av::SampleType::Int16};
        av::PcmData pcm{format, {}};
        // The silent lead is written as zero bytes at two bytes per sample; for example, 1.5 s
        // gives 24000 samples, or 48000 bytes.
        pcm.bytes.assign(static_cast<std::size_t>(lead * 16000) * 2, 0);
        if (spoken) {
            // If espeak-ng is not installed, the helper returns nullopt, and callers turn that
            // into a failed ASSERT with a message.
            if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) return std::nullopt;
            const fs::path wav = home.path() / (name + ".wav");
            // The phrase is spoken in US English at 140 words per minute into a WAV file beside
            // the recording; the path is quoted in case it contains spaces.
            const std::string command = "espeak-ng -v en-us -s 140 -w '" + wav.string() + "' '" +
                                        kPhrase + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) return std::nullopt;
            // The WAV is read back in the recording's PCM format, so its bytes can be appended
            // straight after the silence.
            auto speech = av::AudioFile::readPcm(wav.string(), format);
            if (!speech) return std::nullopt;
            pcm.bytes.insert(pcm.bytes.end(), speech->bytes.begin(), speech->bytes.end());
        }
        // The recording is padded with zeros only up to `seconds` (4 s gives 128000 bytes); speech
        // that runs longer is kept whole, because of max.
        pcm.bytes.resize(std::max(pcm.bytes.size(), static_cast<std::size_t>(seconds * 16000) * 2));
        const std::string caf = (home.path() / (name + ".caf")).string();
        // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT.
        EXPECT_TRUE(av::AudioFile::writePcm(caf, pcm, av::AudioFileType::Caf));
        return caf;
    }

    enum class Voice { Spoken, Silent, Damaged };
    // A clip of `seconds` whose voice has speech from 1500 to 3500 ms by its
    // marks: spoken there, silent, or silent with a damaged recording beside
    // it (the file the recognition reads).
    bool addClip(ZVRemix& remix, Voice kind, double seconds = 4) {
        // The running count gives each clip in a test its own file names.
        const std::string n = std::to_string(++clips_);
        const auto voice = recording("voice" + n, kind == Voice::Spoken, 1.5, seconds);
        if (!voice) return false;
        std::string pcm = *voice;
        // A damaged clip keeps the silent recording as its audio path, while the recognition file
        // points at a short file that is not a valid recording.
        if (kind == Voice::Damaged) {
            pcm = (home.path() / ("damaged" + n + ".caf")).string();
            std::ofstream(pcm) << std::string("caff\0\1\0\0desc", 12) << "not a description";
        }
        zvtest::VideoFixture fixture;
        fixture.width = fixture.height = 32;
        fixture.seconds = seconds;
        fixture.framesPerSecond = 10;
        fixture.withAudio = false;
        // The video has no sound track of its own; the clip's voice comes only from the audio item
        // added beside it.
        const fs::path video = zvtest::makeVideo(home.path() / ("clip" + n + ".mp4"), fixture);
        remix.addVideoItem(ZVVideoItem::initWithURL(video.string()),
                           ZVAudioItem::initWithAudioPath(*voice, pcm, {0, 3500}, {1500}));
        return true;
    }

    // The app's own voice presets.
    void addPresets() {
        // The listed order is the order of the preset cells: the tap test uses index 0 for normal
        // through 4 for transformer.
        for (const char* id : {"normal", "minions", "sloth", "papa", "transformer"}) {
            std::ifstream in(zvtest::sourceDir() / "resources/remix.bundle/3" / id / "config.json");
            // Each preset's config.json is registered under group 3, which matches the bundle
            // folder it is read from.
            bundle.add(3, id, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }

    bool waitForBatchEnd(ZVVideoEditViewController& editor) {
        return time.waitFor(
            [&] {
                // The total must be positive first; otherwise 0 == 0 before any task is counted
                // would look like a finished batch.
                return editor.totleVoiceTask() > 0 &&
                       editor.finishVoiceCount() == editor.totleVoiceTask();
            },
            120);
    }

    // The draft as the store gives it back.
    std::shared_ptr<ZVRemix> stored(const ZVRemix& remix) {
        std::shared_ptr<ZVRemix> out;
        // The draft is looked up by id and its items are then loaded into the same object; the
        // result is null unless the store answers before this returns.
        store().queryRemixDraftById(*remix.draftId(),
                                    [&](std::shared_ptr<ZVRemix> r) { out = std::move(r); });
        if (out) store().queryRemixDraftItemforRemix(out, [] {});
        return out;
    }

    // In these tests, status 3 marks a recognised voice and 4 a failed one, in clip order.
    static std::vector<int> statuses(const ZVRemix& remix) {
        std::vector<int> out;
        for (const auto& audio : remix.audios()) out.push_back(audio->voiceRecognitionStatus());
        return out;
    }

  private:
    int clips_ = 0;
};

// Opening with a preset other than "normal": the voices change first, then
// three clips are recognised under one overlay; the last report stores the
// clips, rebuilds once and plays.
TEST_F(VideoEditVoicesTest, OpeningChangesTheVoicesThenRecognisesEveryClipInOneBatch) {
    addPresets();
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addClip(*remix, Voice::Spoken)) << "espeak-ng is needed";
    remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId("minions"));
    // This old subtitle overlaps the first clip's speech, so the recognised one replaces it and
    // the count stays at three.
    remix->addRemixItem(subtitle("旧字幕", 0.2, 1));  // replaced by the first clip's
    const std::string recorded = remix->audios()[0]->audioPath();

    auto editor = push(remix);
    // While the voices change, only the spinner shows and no recognition task exists yet.
    EXPECT_EQ(spinners(*editor), 1u);
    EXPECT_EQ(editor->totleVoiceTask(), 0);
    shot("editor_voice_change.png");
    // Recognition starts only after the preset change ends, with one task per clip.
    ASSERT_TRUE(time.waitFor([&] { return editor->totleVoiceTask() == 3; }, 60));
    window.advance(0.01);
    // The preset change writes a new voice file, so the audio path moves away from the recording.
    EXPECT_NE(remix->audios()[0]->audioPath(), recorded);
    ASSERT_TRUE(editor->videoProcessHud());
    EXPECT_EQ(editor->videoProcessHud()->labelText(), "生成字幕中");
    window.advance(0.5);
    EXPECT_EQ(spinners(*editor), 0u);
    shot("editor_recognising.png");

    const auto built = editor->playerItem();
    // Partway through the batch, the overlay stays up, the composition is not rebuilt and playback
    // stays paused.
    ASSERT_TRUE(time.waitFor([&] { return editor->finishVoiceCount() == 2; }, 120));
    EXPECT_TRUE(editor->videoProcessHud());
    EXPECT_EQ(editor->playerItem(), built);
    EXPECT_EQ(editor->player()->rate(), 0);
    ASSERT_TRUE(waitForBatchEnd(*editor));
    window.advance(0.5);
    EXPECT_FALSE(editor->videoProcessHud());
    // Only the last report rebuilds the player item and starts playback.
    EXPECT_NE(editor->playerItem(), built);
    EXPECT_NE(editor->player()->rate(), 0);

    // One subtitle per clip: 1500 ms in, 2000 ms long, moved to its clip.
    ASSERT_EQ(remix->titles().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& title = remix->titles()[i];
        EXPECT_DOUBLE_EQ(title->startTimeInTimeline().seconds(),
                         remix->videos()[i]->startTimeInTimeline().seconds() + 900 / 600.0);
        EXPECT_EQ(title->timeRange().duration, at(1200));
        // Words apart, as spoken.
        EXPECT_NE(title->title().value_or("").find(" five"), std::string::npos)
            << title->title().value_or("");
    }
    EXPECT_EQ(statuses(*remix), (std::vector<int>{3, 3, 3}));
    const auto saved = stored(*remix);
    ASSERT_TRUE(saved);
    EXPECT_EQ(statuses(*saved), (std::vector<int>{3, 3, 3}));
    ASSERT_EQ(saved->titles().size(), 3u);
    EXPECT_EQ(saved->titles()[0]->title(), remix->titles()[0]->title());

    editor->pausePlay();
    // 2.5 s of source at the minions speed of 1.3 is about 1.92 s on the timeline, inside a
    // subtitle, for the screenshot.
    editor->player()->seek(seconds(2.5 / 1.3));
    window.advance(0.05);
    shot("editor_recognised.png");
}

// A clip whose recording cannot be read fails: status 4, an empty subtitle,
// the task kept for a retry; the next opening recognises that clip only.
TEST_F(VideoEditVoicesTest, AFailedClipIsKeptAndRecognisedAgainAtTheNextOpening) {
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    ASSERT_TRUE(addClip(*remix, Voice::Spoken)) << "espeak-ng is needed";
    ASSERT_TRUE(addClip(*remix, Voice::Damaged));
    auto editor = open(remix);
    // Both clips are queued; the damaged one fails because its recognition file cannot be read.
    EXPECT_EQ(editor->totleVoiceTask(), 2);
    ASSERT_TRUE(waitForBatchEnd(*editor));
    window.advance(0.5);
    EXPECT_EQ(statuses(*remix), (std::vector<int>{3, 4}));
    EXPECT_EQ(statuses(*stored(*remix)), (std::vector<int>{3, 4}));
    ASSERT_EQ(remix->titles().size(), 2u);
    const std::string recognised = remix->titles()[0]->title().value_or("");
    EXPECT_FALSE(recognised.empty());
    EXPECT_EQ(remix->titles()[1]->title(), "");
    ASSERT_TRUE(editor->voiceRecognizeTaskArray());
    ASSERT_EQ(editor->voiceRecognizeTaskArray()->size(), 1u);
    // The kept task's tag is the failed clip's index, 1.
    EXPECT_EQ(editor->voiceRecognizeTaskArray()->front()->tag(), 1);
    EXPECT_NE(editor->player()->rate(), 0);

    // Only tag 1 with button 1 retries; the retried clip's subtitles are
    // replaced, not doubled.
    ui::AlertView alert;
    // Tag 0 with button 1 and tag 1 with button 0 both leave the kept task where it is.
    for (const auto& [tag, button] : {std::pair{0, 1L}, std::pair{1, 0L}}) {
        alert.setTag(tag);
        editor->alertViewClickedButtonAtIndex(alert, button);
        EXPECT_EQ(editor->voiceRecognizeTaskArray()->size(), 1u);
    }
    alert.setTag(1);
    editor->alertViewClickedButtonAtIndex(alert, 1);
    // The retry starts a batch of one and empties the kept list.
    EXPECT_EQ(editor->totleVoiceTask(), 1);
    EXPECT_TRUE(editor->voiceRecognizeTaskArray()->empty());
    ASSERT_TRUE(waitForBatchEnd(*editor));
    window.advance(0.5);
    EXPECT_EQ(remix->titles().size(), 2u);
    // The damaged file still fails, and the retried clip's subtitle is replaced, so there are
    // still two titles.
    EXPECT_EQ(statuses(*remix), (std::vector<int>{3, 4}));

    nav->popViewController(false);
    window.advance(0.5);
    editor.reset();
    // Reopening from the store, with the editor gone, shows that status 4 was saved and causes the
    // clip to be queued again.
    auto reopened = stored(*remix);
    ASSERT_TRUE(reopened);
    editor = open(reopened);
    EXPECT_EQ(editor->totleVoiceTask(), 1);
    ASSERT_TRUE(waitForBatchEnd(*editor));
    window.advance(0.5);
    // The stored clip is the played file, which holds silence: no words.
    EXPECT_EQ(statuses(*reopened), (std::vector<int>{3, 3}));
    ASSERT_EQ(reopened->titles().size(), 2u);
    EXPECT_EQ(reopened->titles()[0]->title(), recognised);
}

// Openings with nothing to recognise: no overlay stays, playback starts at
// once, and a voice change that fails on the main thread does not hang.
TEST_F(VideoEditVoicesTest, OpeningWithNothingToRecogniseShowsNoOverlayAndPlays) {
    addPresets();
    struct Case {
        const char* what;
        const char* preset;
        std::function<void(ZVRemix&)> voices;
        std::vector<int> statuses;
    };
    // The first case has nothing left to recognise; in each other case the voice change cannot
    // run, because the voices are empty or their recording path is empty or missing.
    const Case cases[] = {
        {"all recognised",
         "normal",
         [](ZVRemix& r) { r.audios()[0]->setVoiceRecognitionStatus(3); },
         {3}},
        {"no voices: 参数错误", "minions", [](ZVRemix& r) { r.audios().clear(); }, {}},
        {"no recording path: 变音参数检测错误",
         "minions",
         [](ZVRemix& r) { r.audios()[0]->setPcmFilePath(""); },
         {3}},
        {"recording gone: 变音输入文件不存在",
         "minions",
         [&](ZVRemix& r) { r.audios()[0]->setPcmFilePath((home.path() / "gone.caf").string()); },
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto remix = remixOf({.seconds = {2}});
        // These speech and silence marks give the two-second clip something to recognise, so only
        // the case's change decides the outcome.
        remix->audios()[0]->setSpeakTimeNodes({100});
        remix->audios()[0]->setSlientTimeNodes({0, 1900});
        remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId(c.preset));
        c.voices(*remix);
        auto editor = open(remix);
        window.advance(0.5);
        EXPECT_EQ(spinners(*editor), 0u);
        EXPECT_FALSE(editor->videoProcessHud());
        EXPECT_EQ(editor->totleVoiceTask(), 0);
        EXPECT_NE(editor->player()->rate(), 0);
        EXPECT_EQ(statuses(*remix), c.statuses);
        // Each case pops its editor before the next one opens, so only one editor is live at a
        // time.
        nav->popViewController(false);
        window.advance(0.5);
    }
}

// A preset tap: the spinner, the old composition playing on, the preset
// stored at once; the rebuild at the new speed when the change ends.
TEST_F(VideoEditVoicesTest, EachPresetChangesTheVoicesUnderTheSpinnerAndRebuildsAtItsSpeed) {
    addPresets();
    auto remix = remixOf({.seconds = {3}});
    auto editor = open(remix);
    // Tapping this label opens the preset collection before any cell is tapped.
    ASSERT_TRUE(window.tapText("变声"));
    window.advance(0.3);
    struct Case {
        long index;
        const char* id;
        double speed;
    };
    // Normal comes last, so it too changes from a non-normal preset and needs a rebuild.
    for (const Case& c : {Case{1, "minions", 1.3}, Case{2, "sloth", 0.6}, Case{3, "papa", 1},
                          Case{4, "transformer", 0.9}, Case{0, "normal", 1}}) {
        SCOPED_TRACE(c.id);
        // The seek is to 1.5 s of source, scaled by the current speed, so each case starts from
        // the same point in the content.
        editor->player()->seek(seconds(1.5 / remix->speed()));
        window.advance(0.01);
        const auto before = editor->playerItem();
        const std::string voice = remix->audios()[0]->audioPath();
        ASSERT_TRUE(
            window.tap(editor->collectionViewSoundConfig()->cellForItemAtIndexPath({0, c.index})));
        EXPECT_EQ(spinners(*editor), 1u);
        // The old composition stays in place and keeps playing until the change ends.
        EXPECT_EQ(editor->playerItem(), before);
        EXPECT_NE(editor->player()->rate(), 0);
        // The preset is written to the draft as soon as the tap happens, before the voices are
        // rewritten.
        EXPECT_EQ(stored(*remix)->soundConfig()->resourceId(), c.id);
        EXPECT_EQ(kits::Analytics::shared().count(std::string("soundcf_") + c.id), 1u);
        // The change rewrites the voices on its own thread: no export meanwhile.
        editor->nextAction();
        editor->exportAction();
        EXPECT_FALSE(editor->isExporting());
        EXPECT_FALSE(editor->videoProcessHud());

        ASSERT_TRUE(time.waitFor([&] { return editor->playerItem() != before; }, 60));
        EXPECT_NEAR(editor->player()->currentTime().seconds(),
                    std::max(editor->pauseTime() - 1, 0.0) / c.speed, 0.01);
        // For example, 3 s of content at sloth's 0.6 gives a 5 s slider.
        EXPECT_NEAR(editor->slider()->maximumValue(), 3 / c.speed, 1e-6);
        EXPECT_NE(remix->audios()[0]->audioPath(), voice);
        EXPECT_NE(editor->player()->rate(), 0);
        EXPECT_TRUE(editor->buttonPlay()->isSelected());
        window.advance(0.5);
        EXPECT_EQ(spinners(*editor), 0u);
    }
}

// A report reaches whichever editor lives then: one closed before its task
// ended must not change another remix's subtitles.
TEST_F(VideoEditVoicesTest, AnotherEditorsReportLeavesThisRemixAlone) {
    // This editor is popped and destroyed while its one task may still be running, so its report
    // arrives with no editor of its own.
    auto first = std::make_shared<ZVRemix>();
    first->updateRemixDraft();
    ASSERT_TRUE(addClip(*first, Voice::Spoken)) << "espeak-ng is needed";
    auto closed = push(first);
    EXPECT_EQ(closed->totleVoiceTask(), 1);
    nav->popViewController(false);
    window.advance(0.1);
    closed.reset();

    auto remix = remixOf({.seconds = {4}});
    // Marking the voice recognised means this editor queues nothing, so any subtitle change here
    // could only come from the other task.
    remix->audios()[0]->setVoiceRecognitionStatus(3);
    remix->addRemixItem(subtitle("原字幕", 1, 1));
    auto editor = open(remix);
    auto& manager = ZVVoiceRecognitionManager::sharedInstance();
    ASSERT_TRUE(
        time.waitFor([&] { return !manager.currentTask() && manager.taskArray().empty(); }, 60));
    window.advance(0.1);
    ASSERT_EQ(remix->titles().size(), 1u);
    EXPECT_EQ(remix->titles()[0]->title(), "原字幕");
    EXPECT_EQ(editor->finishVoiceCount(), 0);
    EXPECT_NE(editor->player()->rate(), 0);
}

}  // namespace
