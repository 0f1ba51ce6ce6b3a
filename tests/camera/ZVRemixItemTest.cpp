/*
 * Checks how the remix item types build themselves from resource folders written by TestBundle and
 * from media files made on the spot: sound effects, stickers, title and voice presets, video clips
 * and recorded voices. Each case writes a config.json into a numbered folder of remix.bundle and
 * reads it back through the item's init function. The folders are 1 for sound effects, 2 for title
 * styles, 3 for voice presets and 4 for stickers, as the paths in the cases show. It then compares
 * the fields parsed, the times derived and the errors reported. Later cases cover the lenient
 * catalogue parser, the fade key times shared by every overlay, and the entries the app ships.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

#include "camera/ZVAudioItem.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemixConfig.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoItem.h"
#include "media/ZVSoundChange.h"
#include "media/ZVVoiceRecognitionTask.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

using namespace camtest;
namespace fs = std::filesystem;

// Each case gets a fresh bundle on top of the platform setup. Looping cases call bundle.add with
// the same id on every pass, so each pass reads the config just written.
class RemixItemTest : public zvtest::PlatformTest {
  protected:
    TestBundle bundle;
};

// Durations are milliseconds in the config and become a range at timescale 600 that starts at
// zero, truncated: 1500 ms is 1.5 s, or 900 units, and 333 ms is 199.8 units, kept as 199. A
// numeric string counts as a number, a missing key gives 0 and a negative value is clamped to 0.
TEST_F(RemixItemTest, ACatalogueDurationIsCutToTimescale600) {
    const struct {
        const char* config;
        std::int64_t units;
    } cases[] = {
        {R"({"duration": 1500})", 900},   {R"({"duration": 333})", 199},  // 199.8
        {R"({"duration": "1000"})", 600}, {R"({})", 0},
        {R"({"duration": -500})", 0},  // never a negative length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        bundle.add(1, "fx", c.config);
        auto sound = ZVSoundItem::initWithResourceId("fx", at(1200));
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->timeRange().start, av::MediaTime::zero());
        EXPECT_EQ(sound->timeRange().duration.value, c.units);
        EXPECT_EQ(sound->timeRange().duration.timescale, 600);
        // The timeline place at(1200) is kept apart from the zero-based range checked above.
        EXPECT_EQ(sound->startTimeInTimeline(), at(1200));
    }
}

// Both volumes are read, bgvolume from a string. The tone written as sound.mp3 becomes the item's
// asset, and the item has no url, no resource path and rate 0.
TEST_F(RemixItemTest, ASoundEffectTakesItsVolumesAndItsSound) {
    const fs::path folder =
        bundle.add(1, "ding", R"({"duration": 1000, "volume": 0.8, "bgvolume": "0.25"})");
    // The file must exist before the item is built, since the asset checked below must already
    // have an audio track.
    zvtest::makeToneFile(folder / "sound.mp3", "mp3", "libmp3lame", 1.0);
    auto sound = ZVSoundItem::initWithResourceId("ding", seconds(2));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->type(), ZVRemixItemTypeSound);
    EXPECT_EQ(sound->subtype(), 1);
    EXPECT_EQ(sound->volume(), 0.8);
    EXPECT_EQ(sound->bgvolume(), 0.25);
    ASSERT_TRUE(sound->asset());
    EXPECT_TRUE(sound->asset()->firstTrack(av::MediaType::Audio));
    EXPECT_FALSE(sound->url()) << "played through its asset only";
    EXPECT_EQ(sound->rate(), 0);
    EXPECT_FALSE(sound->resourcePath());
}

// Failures return null and fill the Error. A missing folder names the config path it looked for,
// and a truncated JSON text fails to parse. A voice preset with no speed key, or with speed 0, is
// refused rather than built with defaults.
TEST_F(RemixItemTest, AMissingOrBrokenFolderIsReportedNotBuiltEmpty) {
    bundle.add(1, "broken", "{\"duration\": ");
    bundle.add(3, "nospeed", R"({"pitch": 3})");
    bundle.add(3, "zerospeed", R"({"speed": 0})");
    foundation::Error error;
    EXPECT_FALSE(ZVSoundItem::initWithResourceId("absent", at(0), &error));
    EXPECT_NE(error.text.find("remix.bundle/1/absent/config.json"), std::string::npos)
        << error.text;
    EXPECT_FALSE(ZVSoundItem::initWithResourceId("broken", at(0), &error));
    EXPECT_FALSE(ZVImageItem::initWithResourceId("absent", at(0), &error));
    EXPECT_FALSE(ZVTitleConfigItem::initWithResourceId("absent", &error));
    for (const char* id : {"absent", "nospeed", "zerospeed"}) {
        // Cleared so each preset's message is checked on its own, not left over from the previous
        // id.
        error = {};
        EXPECT_FALSE(ZVSoundConfigItem::initWithResourceId(id, &error)) << id;
        EXPECT_FALSE(error.text.empty()) << id;
    }
}

// The rate 10.7 reads as 10, so the value is truncated to an integer, and tempo comes from the
// string "30".
TEST_F(RemixItemTest, PresetsReadTheirKeys) {
    bundle.add(3, "chipmunk", R"({"rate": 10.7, "tempo": "30", "pitch": -4, "speed": 1.5})");
    auto preset = ZVSoundConfigItem::initWithResourceId("chipmunk");
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->type(), ZVRemixItemTypeSoundConfig);
    EXPECT_EQ(preset->rate(), 10);
    EXPECT_EQ(preset->tempo(), 30);
    EXPECT_EQ(preset->pitch(), -4);
    EXPECT_DOUBLE_EQ(preset->speed(), 1.5);

    // This text ends its object with a comma before the brace, which the parser accepts;
    // getResourcePath then gives the folder, not the config file.
    bundle.add(2, "poster", R"({"fontName": "", "fontColor": "fff000", "fontSize": 30,
        "centerX": 0.5, "centerY": 0.8, "shadowRadius": 3, "shadowColor": "7a3b00",
        "outlineWidth": 5, "outlineColor": "d0021b", "outlineColorAlpha": 1,})");
    auto style = ZVTitleConfigItem::initWithResourceId("poster");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->type(), ZVRemixItemTypeTitleConfig);
    EXPECT_EQ(style->fontName(), "");
    EXPECT_EQ(style->fontColor(), "fff000");
    EXPECT_EQ(style->fontSize(), 30);
    EXPECT_EQ(style->centerY(), 0.8);
    EXPECT_EQ(style->shadowColor(), "7a3b00");
    EXPECT_EQ(style->outlineWidth(), 5);
    EXPECT_EQ(style->outlineColorAlpha(), 1);
    EXPECT_EQ(style->getResourcePath(), (bundle.path() / "remix.bundle/2/poster").string());
}

// The 960 × 240 sheet cut by the config's 240 × 240 frame gives 960 / 240 = 4 frames, and
// isHasSound 0 leaves no sound.
TEST_F(RemixItemTest, AStickerCutsItsSheetIntoFrames) {
    const fs::path folder = bundle.add(4, "star", R"({"width": 240, "height": 240, "centerX": 0.5,
        "centerY": 0.25, "duration": 1000, "isHasSound": 0})");
    // Only the sheet's size matters here; its pixels stay as the buffer was created.
    gfx::PixelBuffer sheet(960, 240);
    ASSERT_TRUE(gfx::Image::fromPixels(sheet)->writePng((folder / "image.png").string()));
    auto sticker = ZVImageItem::initWithResourceId("star", seconds(1));
    ASSERT_TRUE(sticker);
    EXPECT_EQ(sticker->type(), ZVRemixItemTypeImage);
    ASSERT_TRUE(sticker->images());
    EXPECT_EQ(sticker->images()->size(), 4u);
    EXPECT_EQ(sticker->width(), 240);
    EXPECT_EQ(sticker->centerY(), 0.25);
    EXPECT_FALSE(sticker->sound());

    // Without image.png there are no frames. isHasSound 1 still builds a sound item whose url is
    // sound.mp3 in the sticker's own folder, although that file was never written.
    bundle.add(4, "loud", R"({"width": 240, "height": 240, "isHasSound": 1, "duration": 500})");
    auto loud = ZVImageItem::initWithResourceId("loud", seconds(1));
    ASSERT_TRUE(loud);
    EXPECT_FALSE(loud->images()) << "no sheet, no frames";
    ASSERT_TRUE(loud->sound());
    EXPECT_EQ(loud->sound()->type(), 0u);
    EXPECT_EQ(loud->sound()->url(), (bundle.path() / "remix.bundle/4/loud/sound.mp3").string());
}

// Start and duration are each truncated to whole milliseconds before they are added. 2.9996 s
// gives 2999 and 1.0009 s gives 1000, so the end is 3999, not the 4000 that truncating 4.0005 s
// would give. An item never placed reports 0 for both.
TEST_F(RemixItemTest, MillisecondsAreCutTowardZeroPartByPart) {
    auto item = placed<ZVTitleItem>(at(29996, 10000), at(10009, 10000));
    EXPECT_EQ(item->absoluteTimeStartInMilliSecond(), 2999);
    EXPECT_EQ(item->absoluteTimeEndInMilliSecond(), 2999 + 1000);
    ZVTitleItem unplaced;
    EXPECT_EQ(unplaced.absoluteTimeStartInMilliSecond(), 0);
    EXPECT_EQ(unplaced.absoluteTimeEndInMilliSecond(), 0);
}

// The keys are {0, f, 1 − f, 1} with f = 0.1 / seconds capped at 0.5, so each ramp lasts 0.1 s of
// the span. A 2 s span gives 0.05 and 0.25 s gives 0.4, while 0.1 s would give 1 and is capped.
// Zero, negative and NaN lengths fall back to 0.5, which keeps the list sorted.
TEST_F(RemixItemTest, TheFadeKeepsItsKeysInOrder) {
    const struct {
        double seconds;
        double f;
    } cases[] = {{2.0, 0.05}, {1.0, 0.1}, {0.25, 0.4}, {0.2, 0.5},
                 {0.1, 0.5},  {0.0, 0.5}, {-1.0, 0.5}, {std::nan(""), 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const auto keys = ZVRemixItem::fadeKeyTimes(c.seconds);
        ASSERT_EQ(keys.size(), 4u);
        EXPECT_DOUBLE_EQ(keys[1], c.f);
        EXPECT_DOUBLE_EQ(keys[2], 1 - c.f);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }

    // At rate 2, a 1 s start and a 2 s length become beginTime 0.5 and duration 1.0; the 0.1 s
    // ramp out of 1.0 s gives the key 0.1.
    auto item = placed<ZVSoundItem>(seconds(1), seconds(2));
    auto fade = item->makeFadeInFadeOutAnimationWithRate(2);
    EXPECT_EQ(fade->keyPath(), "opacity");
    EXPECT_DOUBLE_EQ(fade->beginTime(), 0.5);
    EXPECT_DOUBLE_EQ(fade->duration(), 1.0);
    EXPECT_EQ(fade->keyTimes(), (std::vector<double>{0, 0.1, 0.9, 1}));
    // The animation stays on the layer after it ends, so the overlay keeps its final opacity.
    EXPECT_FALSE(fade->isRemovedOnCompletion());

    // An empty item never shows: no default quarter second.
    auto empty = placed<ZVSoundItem>(seconds(5), av::MediaTime::zero());
    // A zero-length item still gets an animation whose duration is positive but below a
    // millisecond.
    EXPECT_LT(empty->makeFadeInFadeOutAnimationWithRate(1)->duration(), 1e-3);
    EXPECT_GT(empty->makeFadeInFadeOutAnimationWithRate(1)->duration(), 0);
}

// A clip is refused when its file has no video track (the tone WAV) or does not exist. A built
// clip keeps its path as resourcePath, plays at rate 1 and takes the file's length. clearFiles
// deletes that file.
TEST_F(RemixItemTest, ClipsNeedAVideoTrackAndClearTheirFile) {
    const fs::path clip = zvtest::makeVideo(home.path() / "clip.mp4", {.seconds = 1.0});
    const fs::path tone = zvtest::makeToneWav(home.path() / "tone.wav", 1.0);
    EXPECT_FALSE(ZVVideoItem::initWithURL(tone.string()));
    EXPECT_FALSE(ZVVideoItem::initWithURL((home.path() / "none.mp4").string()));

    auto video = ZVVideoItem::initWithURL(clip.string());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->type(), ZVRemixItemTypeVideo);
    EXPECT_EQ(video->resourcePath(), clip.string());
    EXPECT_EQ(video->rate(), 1.0);
    // The encoded length can differ slightly from the 1.0 s asked for, hence the 0.05 s tolerance.
    EXPECT_NEAR(video->timeRange().duration.seconds(), 1.0, 0.05);
    video->clearFiles();
    EXPECT_FALSE(fs::exists(clip));
    video->clearFiles();  // nothing there: nothing happens
}

// A voice built from a 2 s recording has a range of 32000 units at timescale 16000 and 2000 ms of
// PCM. Setting a changed file moves the range past that file's first 0.2 s, while the PCM and
// resource paths keep pointing at the recording.
TEST_F(RemixItemTest, AChangedVoiceSkipsItsFirstFifthOfASecond) {
    const fs::path recording = zvtest::makeToneWav(home.path() / "rec.wav", 2.0);
    const fs::path changed = zvtest::makeToneWav(home.path() / "changed.wav", 3.0);
    auto voice = ZVAudioItem::initWithAudioPath(recording.string(), recording.string(), {}, {});
    EXPECT_EQ(voice->type(), ZVRemixItemTypeAudio);
    EXPECT_EQ(voice->timeRange().duration, at(32000, 16000));
    EXPECT_DOUBLE_EQ(voice->getPcmWholeTime(), 2000);

    voice->setAudioPath(changed.string());
    EXPECT_EQ(voice->audioPath(), changed.string());
    EXPECT_EQ(voice->pcmFilePath(), recording.string());
    EXPECT_EQ(voice->resourcePath(), recording.string());
    // 3200 / 16000 = 0.2 s skipped, and 44800 / 16000 = 2.8 s, the 3.0 s changed file minus 0.2.
    EXPECT_EQ(voice->timeRange().start, at(3200, 16000));
    EXPECT_EQ(voice->timeRange().duration, at(44800, 16000));
    EXPECT_EQ(voice->timeRange().start.timescale, 16000);

    // A file without sound leaves the range as it was.
    voice->setAudioPath((home.path() / "missing.wav").string());
    EXPECT_EQ(voice->timeRange().start, at(3200, 16000));

    // A path with no file and an empty PCM path still build an item, but its duration is an
    // invalid time rather than zero.
    auto silent =
        ZVAudioItem::initWithAudioPath((home.path() / "nothing.wav").string(), "", {}, {});
    EXPECT_FALSE(silent->timeRange().duration.isValid());

    // clearFiles removes both the current audio file and the recording held as the PCM path.
    voice->setAudioPath(changed.string());
    voice->clearFiles();
    EXPECT_FALSE(fs::exists(changed));
    EXPECT_FALSE(fs::exists(recording));
}

// ZVParseLenientJson accepts a comma before a closing bracket or brace, but leaves commas and
// brackets inside strings as they are, as the name a,] shows. An unclosed array still fails.
TEST(RemixConfigTest, TheCatalogueTextMayEndListsWithAComma) {
    const auto catalogue = ZVParseLenientJson(R"({
        "sound": [{"name": "哔", "resourceId": "bee", "isSystem": "1"},],
        "soundConfig": [{"name": "a,]", "resourceId": "normal"}, {"resourceId": "papa"}, ],
        "image": [{"resourceId": "bulb"}]
    })");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ((*catalogue)["sound"].size(), 1u);
    EXPECT_EQ((*catalogue)["soundConfig"].size(), 2u);
    EXPECT_EQ((*catalogue)["soundConfig"][0]["name"], "a,]") << "text is left alone";
    EXPECT_FALSE(ZVParseLenientJson("[1, 2"));

    // A config converts the string "2" when asked for a number but keeps the original text through
    // speed(). A null value yields no number, and a key the config does not know reads as absent.
    const auto config = ZVRemixConfig::initWithDictionary(
        nlohmann::json{{"speed", "2"}, {"volume", nullptr}, {"other", 1}});
    EXPECT_EQ(config->number("speed"), 2.0);
    EXPECT_EQ(config->speed().string(), "2") << "kept as the file writes it";
    EXPECT_FALSE(config->number("volume"));
    EXPECT_TRUE(config->value("other").isAbsent());
}

// The catalogue the app ships: every entry the editor offers, the defaults
// and what the composition adds.
TEST(RemixCatalogueTest, EveryShippedEntryLoadsWithItsMedia) {
    // A fresh home directory; these items come from the bundle the app ships, not from a
    // TestBundle.
    zvtest::TempHome home;
    for (const char* id :
         {"laugh", "spring", "applaud", "no_choice", "bee", "jeer", "victory", "bird_fly", "cold",
          "horrible", "box_ears", "dead", "thunderbolt", "silence"}) {
        SCOPED_TRACE(id);
        // Each shipped sound effect must open as an asset with an audio track. Its length must
        // match the config's duration within 0.1 s, and that duration must be positive.
        auto sound = ZVSoundItem::initWithResourceId(id, at(0));
        ASSERT_TRUE(sound);
        ASSERT_TRUE(sound->asset());
        const av::AssetTrack* track = sound->asset()->firstTrack(av::MediaType::Audio);
        ASSERT_TRUE(track);
        EXPECT_NEAR(sound->asset()->duration().seconds(), sound->timeRange().duration.seconds(),
                    0.1);
        EXPECT_GT(sound->timeRange().duration, av::MediaTime::zero());
    }
    for (const char* id : {"normal", "minions", "sloth", "papa", "transformer"}) {
        SCOPED_TRACE(id);
        auto preset = ZVSoundConfigItem::initWithResourceId(id);
        ASSERT_TRUE(preset);
        // The changed voice and the picture must stay together.
        const double tempo = 1 + preset->tempo().value_or(0) / 100.0;
        const double rate = 1 + preset->rate().value_or(0) / 100.0;
        EXPECT_NEAR(preset->speed(), tempo * rate, 1e-9);
    }
    for (const char* id : {"normal", "shaonv", "haibao", "shanggothic"}) {
        SCOPED_TRACE(id);
        auto style = ZVTitleConfigItem::initWithResourceId(id);
        ASSERT_TRUE(style);
        // A six-digit hex colour and a positive size; a missing colour has length 0 and fails.
        EXPECT_EQ(style->fontColor().value_or("").size(), 6u);
        EXPECT_GT(style->fontSize().value_or(0), 0);
    }
    // The bulb sticker ships eight frames and a sound with an asset; the watermark is a single
    // frame with no sound.
    auto bulb = ZVImageItem::initWithResourceId("bulb", at(0));
    ASSERT_TRUE(bulb && bulb->images());
    EXPECT_EQ(bulb->images()->size(), 8u);
    ASSERT_TRUE(bulb->sound() && bulb->sound()->asset());
    auto watermark = ZVImageItem::initWithResourceId("watermark", at(0));
    ASSERT_TRUE(watermark && watermark->images());
    EXPECT_EQ(watermark->images()->size(), 1u);
    EXPECT_FALSE(watermark->sound());
}

}  // namespace

namespace {

// The voice tools work on the editor's voices and presets as they are.
TEST_F(RemixItemTest, VoicesFeedRecognitionAndTheVoiceChanger) {
    const fs::path recording = zvtest::makeToneWav(home.path() / "rec.wav", 2.0);
    auto voice = ZVAudioItem::initWithAudioPath(recording.string(), recording.string(), {0, 900},
                                                {300, 1600});
    // The recording serves as both audio and PCM path, and the task reports ready for it.
    EXPECT_EQ(ZVVoiceRecognitionTask::initWithAudioItem(voice)->errorCode(),
              ZVVoiceRecognitionTask::kReady);
    // An empty audio path with a missing PCM file gives kNoFile.
    auto gone = ZVAudioItem::initWithAudioPath("", (home.path() / "gone.wav").string(), {0}, {1});
    EXPECT_EQ(ZVVoiceRecognitionTask::initWithAudioItem(gone)->errorCode(),
              ZVVoiceRecognitionTask::kNoFile);

    std::optional<foundation::Error> error;
    // An empty audio item is reported through the failure callback with a fixed message. The
    // callback runs before changeAudio returns, since error is checked right after.
    ZVSoundChange::changeAudio<ZVAudioItem, ZVSoundConfigItem>(
        {}, ZVSoundConfigItem::initWithResourceId("normal"), [] {},
        [&](const foundation::Error& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "参数错误");
}

}  // namespace
