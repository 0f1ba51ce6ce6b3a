/*
 * Builds material for composition tests. The constructor copies four of the app's remix.bundle
 * folders into the TestBundle and links the app's images, so real effects sit beside generated
 * ones. remixOf writes a generated video and a tone voice into the test home for each clip length
 * and adds them to a remix as a pair. soundEffect, sticker and setSpeed each register a catalogue
 * entry under a new id and return or apply what refers to it. One made_ counter feeds every id and
 * file name, so they stay distinct within a fixture. openSquareExport checks an exported file's
 * tracks.
 */
#include "tests/camera/CompositionTestSupport.h"

#include <gtest/gtest.h>

#include "camera/ZVAudioItem.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoItem.h"
#include "platform/av/ExportSession.h"
#include "platform/graphics/Context.h"
#include "tests/support/MediaFixtures.h"

namespace camtest {

namespace fs = std::filesystem;

CompositionTest::CompositionTest() {
    const fs::path app = zvtest::sourceDir() / "resources";
    // The parent folders are created first because some, such as remix.bundle/1, do not exist yet.
    // overwrite_existing lets the app's 2/normal replace the preset TestBundle seeded there.
    for (const char* folder : {"1/silence", "4/watermark", "3/minions", "2/normal"}) {
        fs::create_directories(bundle.path() / "remix.bundle" / folder);
        fs::copy(app / "remix.bundle" / folder, bundle.path() / "remix.bundle" / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // The image folder is linked rather than copied, while images.json is copied.
    fs::create_directory_symlink(app / "images", bundle.path() / "images");
    fs::copy_file(app / "images.json", bundle.path() / "images.json");
}

std::shared_ptr<ZVRemix> CompositionTest::remixOf(const Clips& clips) {
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    for (double s : clips.seconds) {
        // The counter is incremented before use, so the first clip writes clip1.mp4 and
        // voice1.wav.
        const std::string n = std::to_string(++made_);
        zvtest::VideoFixture fixture;
        fixture.width = fixture.height = clips.side;
        fixture.seconds = s;
        fixture.framesPerSecond = clips.framesPerSecond;
        // The video carries no sound track; each clip's sound comes only from its separate voice
        // file.
        fixture.withAudio = false;
        fixture.solid = clips.solid;
        const fs::path video = zvtest::makeVideo(home.path() / ("clip" + n + ".mp4"), fixture);
        const fs::path voice = zvtest::makeToneWav(home.path() / ("voice" + n + ".wav"), s, 16000,
                                                   1, clips.voiceFrequency, clips.voiceAmplitude);
        remix->addVideoItem(ZVVideoItem::initWithURL(video.string()),
                            ZVAudioItem::initWithAudioPath(voice.string(), voice.string(), {}, {}));
    }
    // With voices off, the clips are still added in pairs and the voice list is emptied
    // afterwards.
    if (!clips.voices) remix->audios().clear();
    return remix;
}

std::shared_ptr<ZVSoundItem> CompositionTest::soundEffect(double at, double s, double volume,
                                                          double bgvolume, double frequency,
                                                          double amplitude) {
    const std::string id = "fx" + std::to_string(++made_);
    // The duration is written in whole milliseconds, truncated: 1.5 s gives 1500 and 1.2345 s
    // gives 1234. std::to_string prints volumes with six decimals, such as 0.600000.
    const fs::path folder = bundle.add(1, id,
                                       "{\"duration\": " + std::to_string(int(s * 1000)) +
                                           ", \"volume\": " + std::to_string(volume) +
                                           ", \"bgvolume\": " + std::to_string(bgvolume) + "}");
    // The asset is read by its content, whatever the name says.
    zvtest::makeToneWav(folder / "sound.mp3", s, 16000, 1, frequency, amplitude);
    // The effect is placed at `at` seconds on timescale 600 and refers to the catalogue entry just
    // written.
    auto sound = ZVSoundItem::initWithResourceId(id, seconds(at));
    sound->setName("效果");
    return sound;
}

std::shared_ptr<ZVImageItem> CompositionTest::sticker(double at, double s, bool withSound,
                                                      double volume, double bgvolume) {
    const std::string id = "sticker" + std::to_string(++made_);
    // The config places a 40 × 40 sticker centred at (0.25, 0.25) and writes the sound flag as 1
    // or 0.
    const fs::path folder = bundle.add(
        4, id,
        "{\"width\": 40, \"height\": 40, \"centerX\": 0.25, \"centerY\": 0.25, \"duration\": " +
            std::to_string(int(s * 1000)) + ", \"isHasSound\": " + (withSound ? "1" : "0") +
            ", \"volume\": " + std::to_string(volume) +
            ", \"bgvolume\": " + std::to_string(bgvolume) + "}");
    // An 80 × 80 image split into a 2 × 2 grid of 40-point squares, with red 1, blue 0 and green
    // 0, 0.25, 0.5, 0.75. For example, i = 3 fills x 40, y 40.
    gfx::Image::render({80, 80}, 1, true, [](gfx::Context& c) {
        for (int i = 0; i < 4; ++i) {
            c.setFillColor(gfx::Color::rgba(1, 0.25 * i, 0));
            c.fillRect({40.0 * (i % 2), 40.0 * (i / 2), 40, 40});
        }
    })->writePng((folder / "image.png").string());
    // A sound file is written only when the sticker is asked to have one.
    if (withSound) zvtest::makeToneWav(folder / "sound.mp3", s, 16000, 1, 700, 0.3);
    return ZVImageItem::initWithResourceId(id, seconds(at));
}

std::shared_ptr<ZVTitleItem> CompositionTest::subtitle(const std::string& text, double at,
                                                       double s) {
    // The "normal" title preset comes from type 2 of the bundle.
    auto item = ZVTitleItem::initWithTitle(text, ZVTitleConfigItem::initWithResourceId("normal"));
    item->setStartTimeInTimeline(seconds(at));
    item->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), seconds(s)));
    return item;
}

// Writes a preset holding only a speed, for example {"speed": 1.500000}, and makes it the remix's
// sound config.
void CompositionTest::setSpeed(ZVRemix& remix, double speed) {
    const std::string id = "speed" + std::to_string(++made_);
    bundle.add(3, id, "{\"speed\": " + std::to_string(speed) + "}");
    remix.setSoundConfig(ZVSoundConfigItem::initWithResourceId(id));
}

// EXPECT is used rather than ASSERT so the helper can still return a value. The result is null
// only when the file fails to open; if a track is missing, the failure is recorded and the asset
// is still returned.
std::shared_ptr<av::Asset> openSquareExport(const std::string& path, double seconds,
                                            double tolerance) {
    auto asset = av::Asset::open(path);
    EXPECT_TRUE(asset) << path;
    if (!asset) return nullptr;
    const av::AssetTrack* video = asset->firstTrack(av::MediaType::Video);
    const av::AssetTrack* audio = asset->firstTrack(av::MediaType::Audio);
    EXPECT_TRUE(video && audio);
    if (!video || !audio) return asset;
    // The video codec must be h264 when the export session's encoder is libx264, and mpeg4
    // otherwise.
    EXPECT_EQ(video->codecName,
              av::ExportSession::videoEncoderName() == "libx264" ? "h264" : "mpeg4");
    EXPECT_EQ(audio->codecName, "aac");
    EXPECT_EQ(video->displaySize(), (gfx::Size{480, 480}));
    EXPECT_NEAR(video->timeRange.duration.seconds(), seconds, tolerance);
    return asset;
}

}  // namespace camtest
