/*
 * Runs compositions end to end on real media: sampleRemix builds 3.5 s of two solid-colour clips
 * with 440 Hz voices, a 1000 Hz effect and two subtitles, played at the preset's speed 1.3. The
 * export test writes the file, then reads frames and 16 kHz mono samples back to check the
 * subtitle's orientation, the watermark and the ducking of the voice under the effect, using
 * amplitudeAt to measure one frequency. PreviewScreen hosts a preview build with its overlay
 * scaled onto a player view, and the other tests play, pause, seek and mute that item on the
 * manual clock.
 */
#include "camera/ZVBaseComposition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "camera/AVPlayerItem+KTAdditions.h"
#include "camera/ZVAVSynchronizedView.h"
#include "camera/ZVBaseCompositionBuilder.h"
#include "camera/ZVPlayerView.h"
#include "camera/ZVRemix.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVTitleItemView.h"
#include "platform/av/AudioFile.h"
#include "platform/av/ImageGenerator.h"
#include "platform/graphics/Context.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CompositionTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

using namespace camtest;

// Background of both clips; the frame checks count pixels that differ from it to find what the
// overlay drew.
const gfx::Color kClipColour = gfx::Color::rgba(0.1, 0.3, 0.6);

// Two clips of 2 s and 1.5 s with their voices (440 Hz) at the preset
// "minions" (speed 1.3); an effect (1000 Hz) from 1 s to 2 s that lowers the
// voice to a quarter; subtitles from 0.2 s to 1.5 s and from 2 s to 3.2 s.
class CompositionPlayAndExportTest : public CompositionTest {
  protected:
    std::shared_ptr<ZVRemix> sampleRemix() {
        // Square 480-point clips at 30 frames per second whose voices are a 440 Hz tone of
        // amplitude 0.3.
        auto remix = remixOf({.seconds = {2, 1.5},
                              .side = 480,
                              .framesPerSecond = 30,
                              .solid = kClipColour,
                              .voiceFrequency = 440,
                              .voiceAmplitude = 0.3});
        // The sound config alone sets the speed to 1.3, which the export test asserts before
        // dividing its times by it.
        remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId("minions"));
        // Effect from 1 s for 1 s at full volume, lowering the voice to 0.25, itself a 1000 Hz
        // tone of amplitude 0.3.
        remix->addRemixItem(soundEffect(1, 1, 1.0, 0.25, 1000, 0.3));
        remix->addRemixItem(subtitle("你好，世界", 0.2, 1.3));
        remix->addRemixItem(subtitle("Zorvel", 2, 1.2));
        return remix;
    }
};

// The amplitude of one frequency in samples [from, to) of a mono signal.
double amplitudeAt(const av::PcmData& pcm, double frequency, double from, double to) {
    // Correlates the window with a cosine and a sine at the frequency, one bin of a discrete
    // Fourier transform; twice the magnitude over the sample count gives a sine's peak, so a 0.3
    // tone filling the window reads about 0.3.
    const int rate = pcm.format.sampleRate;
    const auto begin = std::size_t(from * rate), end = std::size_t(to * rate);
    const std::int16_t* samples = pcm.int16Samples();
    double re = 0, im = 0;
    // The sum stops at the last sample, while the divisor keeps the full requested length.
    for (std::size_t i = begin; i < end && i < pcm.frameCount(); ++i) {
        const double phase = 2 * std::numbers::pi * frequency * double(i) / rate;
        // Each 16-bit sample is scaled into [-1, 1) before weighting.
        re += samples[i] / 32768.0 * std::cos(phase);
        im += samples[i] / 32768.0 * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / double(end - begin);
}

TEST_F(CompositionPlayAndExportTest, TheExportBurnsInEveryEffectAtThePresetsSpeed) {
    auto remix = sampleRemix();
    ASSERT_FLOAT_EQ(float(remix->speed()), 1.3f);
    auto built = ZVBaseCompositionBuilder(remix).buildComposition(true);
    auto session = built->prepareForExport();
    ASSERT_TRUE(session);
    const std::string output = (home.path() / "remix.mp4").string();
    session->setOutputPath(output);
    std::atomic<bool> done{false};
    // The completion may run off the test's thread, so the flag is atomic and the test polls it
    // for up to 180.
    session->exportAsynchronously([&] { done = true; });
    ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 180));
    ASSERT_EQ(session->status(), av::ExportSession::Status::Completed)
        << (session->error() ? session->error()->text : "");

    // The export should last 3.5 / 1.3 ≈ 2.69 s, give or take one frame at 30 fps.
    auto asset = openSquareExport(output, 3.5 / 1.3, 1.0 / 30 + 1e-3);
    ASSERT_TRUE(asset);
    const av::AssetTrack* video = asset->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(video);

    av::ImageGenerator frames(asset);
    auto frameAt = [&](double t) { return frames.copyImage(av::MediaTime::fromSeconds(t, 600)); };

    // During the first subtitle (remix 0.78 s) its region reads as the
    // preview draws it over the same picture.
    const double moment = 18.0 / 30;
    auto exported = frameAt(moment);
    ASSERT_TRUE(exported);
    exported->writePng(zvtest::screenshotPath(home.path(), "remix_export_frame.png").string());
    auto preview = ZVBaseCompositionBuilder(remix).buildComposition(false);
    auto title = std::dynamic_pointer_cast<ZVTitleItemView>(preview->resourceView()->subviews()[0]);
    ASSERT_TRUE(title);
    title->border()->setOpacity(0);  // the editing frame shows only while editing
    gfx::BitmapSurface drawn(480, 480, 1);
    drawn.clear(kClipColour);
    ui::LayerRenderOptions options;
    options.time = moment;
    options.mediaTimeline = true;
    // Renders the preview's subtitle at the same moment on the media timeline over the clip
    // colour, so both pictures share the background.
    ui::Renderer().renderLayer(*title->layer(), drawn.context(), options);
    const auto shown = drawn.makeImage();
    const gfx::Rect region = title->frame();
    // The export must match the upright rendering closely and match the flipped one at least twice
    // as badly.
    const double upright = zvtest::pictureDifference(*exported, *shown, region);
    EXPECT_LT(upright, 0.06);
    EXPECT_LT(upright * 2, zvtest::pictureDifference(*exported, *shown, region, true))
        << "the subtitle would read upside down";

    // The watermark at its corner from just after its fade-in to the last frame.
    const gfx::Rect mark{366, 14, 94, 30};
    // Counts pixels whose summed RGB distance from the clip colour exceeds 0.3, that is, pixels
    // something was drawn over.
    auto marked = [&](const gfx::Image& picture, const gfx::Rect& area) {
        int n = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
                const gfx::Color c = picture.colorAt(x, y);
                if (std::abs(c.r - kClipColour.r) + std::abs(c.g - kClipColour.g) +
                        std::abs(c.b - kClipColour.b) >
                    0.3)
                    ++n;
            }
        return n;
    };
    // The last frame starts one frame before the video track ends.
    const double last = video->timeRange.duration.seconds() - 1.0 / 30;
    for (double t : {0.1, last}) {
        auto picture = frameAt(t);
        ASSERT_TRUE(picture);
        // At 0.1 s, remix 0.13 s, and at the last frame, past remix 3.2 s, neither subtitle shows,
        // so the band from y 100 must stay untouched while the top-right corner holds the
        // watermark.
        EXPECT_GT(marked(*picture, mark), 60) << "the watermark at " << t;
        EXPECT_EQ(marked(*picture, {0, 100, 480, 250}), 0) << "nothing else at " << t;
    }

    // The effect sounds from 1 s / 1.3 to 2 s / 1.3; the voice is at a
    // quarter there and at full volume around it.
    auto pcm = av::AudioFile::readPcm(output, {16000, 1, av::SampleType::Int16});
    ASSERT_TRUE(pcm);
    // The effect spans remix 1 to 2 s, composition 0.77 to 1.54 s; each window keeps 0.1 s from
    // those edges to skip the volume changes.
    const double from = 1.0 / 1.3, to = 2.0 / 1.3;
    const double voiceBefore = amplitudeAt(*pcm, 440, 0.2, from - 0.1);
    const double voiceDuring = amplitudeAt(*pcm, 440, from + 0.1, to - 0.1);
    const double voiceAfter = amplitudeAt(*pcm, 440, to + 0.1, 2.5);
    EXPECT_NEAR(voiceBefore, 0.3, 0.06);
    EXPECT_NEAR(voiceAfter, 0.3, 0.06);
    // Ducking is checked as a ratio to the level before, so it holds whatever level the voice is
    // mixed at.
    EXPECT_NEAR(voiceDuring / voiceBefore, 0.25, 0.06);
    EXPECT_NEAR(amplitudeAt(*pcm, 1000, from + 0.1, to - 0.1), 0.3, 0.06);
    // Outside the effect's span the 1000 Hz tone is nearly absent.
    EXPECT_LT(amplitudeAt(*pcm, 1000, 0.2, from - 0.1), 0.02);
    EXPECT_LT(amplitudeAt(*pcm, 1000, to + 0.1, 2.5), 0.02);
}

// The editor's preview: the player view shows the item, the overlay sits on
// it scaled from 480 to the view's width and follows play, pause and seeks.
class PreviewScreen : public ui::ViewController {
  public:
    // The build is only held here; the player item is made from it in viewDidLoad.
    explicit PreviewScreen(std::shared_ptr<ZVBaseComposition> built) : built_(std::move(built)) {}

    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::whiteColor());
        // A 375-point square player view 64 points below the top.
        playerView = std::make_shared<ZVPlayerView>(gfx::Rect{0, 64, 375, 375});
        view()->addSubview(playerView);
        item = built_->prepareForPlay();
        player = av::Player::create(item);
        playerView->setPlayer(player);
        // The overlay is the one prepareForPlay tied to the item, fetched back from the item
        // rather than from the build.
        overlay = resourceView(*item);
        const double width = playerView->frame().width();
        // The clips are square, so the video fills the view's width; centring the 480-point
        // overlay there and scaling by width / 480, 375 / 480 ≈ 0.78, lays it over the picture.
        const gfx::Rect fitted{0, 0, width, width};  // the square's 480:480 fit
        overlay->setCenter({fitted.midX(), fitted.midY()});
        overlay->setTransform(gfx::AffineTransform::makeScale(width / 480, width / 480));
        playerView->addSubview(overlay);
    }

    std::shared_ptr<ZVPlayerView> playerView;
    std::shared_ptr<av::PlayerItem> item;
    std::shared_ptr<av::Player> player;
    std::shared_ptr<ui::View> overlay;

  private:
    std::shared_ptr<ZVBaseComposition> built_;
};

TEST_F(CompositionPlayAndExportTest, ThePreviewPlaysTheItemWithItsOverlayInStep) {
    auto remix = sampleRemix();
    auto screen =
        std::make_shared<PreviewScreen>(ZVBaseCompositionBuilder(remix).buildComposition(false));
    ui::testing::TestWindow window(screen);
    ASSERT_TRUE(time.waitFor(
        [&] { return screen->player->status() == av::Player::Status::ReadyToPlay; }, 60));
    EXPECT_TRUE(hasValidDuration(*screen->item));
    auto title = std::dynamic_pointer_cast<ZVTitleItemView>(screen->overlay->subviews()[0]);
    ASSERT_TRUE(title);
    // Reads the subtitle's opacity at the item's current time, so it follows play, pause and
    // seeks.
    auto shown = [&] {
        return std::get<double>(
            title->layer()->presentationValueAt("opacity", screen->item->currentTime().seconds()));
    };
    auto shot = [&](const std::string& name) {
        EXPECT_TRUE(ui::testing::screenshot(window.window(),
                                            zvtest::screenshotPath(home.path(), name).string()));
    };
    EXPECT_EQ(screen->overlay->frame(), (gfx::Rect{0, 0, 375, 375}));
    EXPECT_EQ(screen->playerView->playerLayer().videoGravity(), ui::VideoGravity::ResizeAspect);

    screen->player->play();
    window.advance(1.0);  // remix 1.3 s: the first subtitle and the effect's pill
    // One second on the manual clock plays one second of item time.
    EXPECT_NEAR(screen->item->currentTime().seconds(), 1.0, 0.02);
    EXPECT_EQ(shown(), 1);
    shot("remix_preview_playing.png");

    screen->player->pause();
    window.advance(1.0);
    EXPECT_NEAR(screen->item->currentTime().seconds(), 1.0, 0.02) << "paused";
    EXPECT_EQ(shown(), 1);
    shot("remix_preview_paused.png");

    bool sought = false;
    // Item 1.2 s is remix 1.56 s, past the first subtitle's end at 1.5 s; advancing by zero lets
    // the seek's completion run.
    screen->player->seek(av::MediaTime::fromSeconds(1.2, 600), [&](bool) { sought = true; });
    window.advance(0);
    ASSERT_TRUE(sought);
    EXPECT_EQ(shown(), 0) << "remix 1.56 s: past the first subtitle";
    shot("remix_preview_after_seek.png");
}

// Muting the preview's item silences its player and enables the sound again
// on unmuting; its pictures go on. The two other values ride along with it.
TEST_F(CompositionPlayAndExportTest, MutingThePreviewItemSilencesItsAudioTracks) {
    auto screen = std::make_shared<PreviewScreen>(
        ZVBaseCompositionBuilder(sampleRemix()).buildComposition(false));
    ui::testing::TestWindow window(screen);
    ASSERT_TRUE(time.waitFor(
        [&] { return screen->player->status() == av::Player::Status::ReadyToPlay; }, 60));
    auto& item = *screen->item;
    // Lists the enabled flag of each item track of one media type, in item order.
    auto enabledOf = [&](av::MediaType type) {
        std::vector<bool> out;
        for (const auto& track : item.tracks())
            if (track->assetTrack().mediaType == type) out.push_back(track->isEnabled());
        return out;
    };
    ASSERT_FALSE(enabledOf(av::MediaType::Audio).empty());
    for (const bool mute : {true, false}) {
        SCOPED_TRACE(mute);
        // Muting switches every audio track and the player's output volume; unmuting brings both
        // back, and the video tracks stay enabled either way.
        muteAudioTracks(item, mute);
        for (const bool enabled : enabledOf(av::MediaType::Audio)) EXPECT_EQ(enabled, !mute);
        for (const bool enabled : enabledOf(av::MediaType::Video)) EXPECT_TRUE(enabled);
        EXPECT_EQ(screen->player->outputVolume(), mute ? 0.0f : 1.0f);
    }

    // A fresh preview item starts with no sync layer and no resource subview; setting them returns
    // the same objects and leaves the item's resourceView the screen's overlay.
    EXPECT_FALSE(syncLayer(item));
    EXPECT_FALSE(resourceSubView(item));
    auto layer = std::make_shared<ui::SynchronizedLayer>();
    auto view = std::make_shared<ui::View>();
    setSyncLayer(item, layer);
    setResourceSubView(item, view);
    EXPECT_EQ(syncLayer(item), layer);
    EXPECT_EQ(resourceSubView(item), view);
    EXPECT_EQ(resourceView(item), screen->overlay);
}

}  // namespace
