/*
 * Checks what ZVBaseCompositionBuilder makes from a remix: the composition's video and audio
 * tracks, the voice's volume steps in the audio mix, the effect and sticker sound lanes, and the
 * overlay of subtitles, stickers, watermark and sound pills. Every case starts from fullRemix, may
 * change one thing, and builds either a preview (false) or an export (true). Times are checked in
 * composition time, which at speed 2 is half the remix time. The last test follows the preview
 * through prepareForPlay and the export through prepareForExport, checking what each hands on.
 */
#include "camera/ZVBaseCompositionBuilder.h"

#include <gtest/gtest.h>

#include <functional>

#include "camera/AVPlayerItem+KTAdditions.h"
#include "camera/ZVAVSynchronizedView.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVBaseComposition.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemixItemView.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVSoundItemView.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVTitleItemView.h"
#include "platform/ui/VideoCompositionLayerTool.h"
#include "tests/camera/CompositionTestSupport.h"

namespace {

using namespace camtest;
using Steps = std::vector<std::pair<double, float>>;

class CompositionBuilderTest : public CompositionTest {
  protected:
    // Clips of 4 s and 6 s with their voices at speed 2: a sound effect at
    // 2 s (1 s, the voice at 0.25 under it), a sticker with a sound at 6 s
    // (1 s, the voice at 0.5) and one without at 8 s, and a subtitle at 1 s.
    std::shared_ptr<ZVRemix> fullRemix() {
        // Clips of 4 s and 6 s make 10 s of remix, so 5 s of composition at speed 2.
        auto remix = remixOf({.seconds = {4, 6}});
        setSpeed(*remix, 2);
        remix->addRemixItem(soundEffect(2, 1, 0.8, 0.25));
        // This sticker's own sound plays at 0.6 and lowers the voice to 0.5; the one at 8 s,
        // passed false, has no sound and adds no segment.
        remix->addRemixItem(sticker(6, 1, true, 0.6, 0.5));
        remix->addRemixItem(sticker(8, 1, false));
        remix->addRemixItem(subtitle("你好", 1, 2));
        return remix;
    }

    static double length(const av::MutableCompositionTrack& track) {
        return track.timeRange().duration.seconds();
    }
};

// Rounds times to microseconds and volumes to four decimals, so steps computed through the speed
// compare exactly with the literal expectations.
Steps rounded(Steps steps) {
    for (auto& [t, v] : steps) {
        t = std::round(t * 1e6) / 1e6;
        v = std::round(v * 1e4f) / 1e4f;
    }
    return steps;
}

// The tracks of a build and the voice's volume over composition time: at
// speed 2 an item at remix time t plays at t / 2, and so do its steps.
TEST_F(CompositionBuilderTest, TracksAndVoiceVolumesFollowTheRemixAtItsSpeed) {
    // Each case gives the change to the remix, whether to build for export, the expected number of
    // audio tracks, whether the first of them is the voice, its length and its steps as
    // (composition second, volume).
    const struct {
        const char* what;
        std::function<void(ZVRemix&)> change;
        bool isExport;
        std::size_t audioTracks;
        bool voiceTrack;
        double voiceLength;
        Steps voiceSteps;
    } cases[] = {
        {"effect and sticker sound, preview",
         {},
         false,
         3,
         true,
         5,
         {{1.0, 0.25f}, {1.5, 1.0f}, {3.0, 0.5f}, {3.5, 1.0f}}},
        {"the same, exported",
         {},
         true,
         3,
         true,
         5,
         {{1.0, 0.25f}, {1.5, 1.0f}, {3.0, 0.5f}, {3.5, 1.0f}}},
        {"no effects: the silent one at 1 s in preview",
         [](ZVRemix& r) { r.sounds().clear(); },
         false,
         3,
         true,
         5,
         {{0.5, 1.0f}, {1.0, 1.0f}, {3.0, 0.5f}, {3.5, 1.0f}}},
        {"no effects, exported: no effect track",
         [](ZVRemix& r) { r.sounds().clear(); },
         true,
         2,
         true,
         5,
         {{3.0, 0.5f}, {3.5, 1.0f}}},
        {"no stickers: no sticker track",
         [](ZVRemix& r) { r.images().clear(); },
         true,
         2,
         true,
         5,
         {{1.0, 0.25f}, {1.5, 1.0f}}},
        {"voice left at its recorded length",
         [](ZVRemix& r) { r.setIsDebug(true); },
         true,
         3,
         true,
         10,
         {{1.0, 0.25f}, {1.5, 1.0f}, {3.0, 0.5f}, {3.5, 1.0f}}},
        {"no voices: no voice track",
         [](ZVRemix& r) { r.audios().clear(); },
         false,
         2,
         false,
         0,
         {}},
    };
    // Worked example: the effect at remix 2 s for 1 s spans composition 1.0 to 1.5 s, so the voice
    // steps to 0.25 at 1.0 and back to 1 at 1.5; the sound sticker at 6 s gives 0.5 from 3.0 to
    // 3.5. The preview without effects still gets a pair of steps at 0.5 and 1.0 s with volume 1,
    // which the export leaves out; the debug case keeps the voice at its recorded 10 s instead of
    // 5 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto remix = fullRemix();
        // An empty change leaves the full remix as it was built.
        if (c.change) c.change(*remix);
        ZVBaseCompositionBuilder builder(remix);
        auto built = builder.buildComposition(c.isExport);
        ASSERT_TRUE(built);
        const auto& composition = *built->composition();
        const auto videos = composition.tracks(av::MediaType::Video);
        const auto audios = composition.tracks(av::MediaType::Audio);
        ASSERT_EQ(videos.size(), 1u);
        EXPECT_NEAR(length(*videos[0]), 5, 1e-3) << "10 s of clips at speed 2";
        ASSERT_EQ(audios.size(), c.audioTracks);
        // The first audio track counts as the voice when its first segment's source URL contains
        // "voice"; with no voices the first track is an effect lane and this is false.
        const bool voiceFirst =
            !audios.empty() && !audios[0]->segments().empty() &&
            audios[0]->segments()[0].sourceUrl.find("voice") != std::string::npos;
        EXPECT_EQ(voiceFirst, c.voiceTrack);
        // The steps are read from the audio mix by the voice track's id; the parameter count below
        // is two per lane that is not the voice, so three tracks with a voice give 4.
        if (c.voiceTrack) {
            EXPECT_NEAR(length(*audios[0]), c.voiceLength, 1e-3);
            EXPECT_EQ(
                rounded(built->audioMix()->volumesOfTrack(audios[0]->trackId()).volumeSteps()),
                c.voiceSteps);
        }
        // Every effect and sticker lane brings its pair of volume settings,
        // also without a voice to lower.
        EXPECT_EQ(builder.parameters().size(), 2 * (c.audioTracks - (c.voiceTrack ? 1 : 0)));
    }
}

// What the effects' own tracks carry, placed at composition time.
TEST_F(CompositionBuilderTest, EffectTracksPlayTheirSoundsAtCompositionTime) {
    auto remix = fullRemix();
    auto built = ZVBaseCompositionBuilder(remix).buildComposition(true);
    const auto audios = built->composition()->tracks(av::MediaType::Audio);
    ASSERT_EQ(audios.size(), 3u);
    // The export's tracks come as voice, effect lane, sticker lane, the order these indexes rely
    // on.
    const auto& effect = *audios[1];
    ASSERT_EQ(effect.segments().size(), 1u);
    // The effect at remix 2 s for 1 s lands at composition 1.0 s for 0.5 s, at its own volume of
    // 0.8.
    EXPECT_NEAR(effect.segments()[0].targetRange.start.seconds(), 1.0, 1e-3);
    EXPECT_NEAR(effect.segments()[0].targetRange.duration.seconds(), 0.5, 1e-3);
    EXPECT_EQ(rounded(built->audioMix()->volumesOfTrack(effect.trackId()).volumeSteps()),
              (Steps{{1.0, 0.8f}}));
    // Only the sticker with a sound plays; the volumes are the sticker's.
    const auto& stickers = *audios[2];
    ASSERT_EQ(stickers.segments().size(), 1u);
    // The sound sticker at remix 6 s starts at 3.0 s, and its single step carries its volume of
    // 0.6.
    EXPECT_NEAR(stickers.segments()[0].targetRange.start.seconds(), 3.0, 1e-3);
    EXPECT_EQ(rounded(built->audioMix()->volumesOfTrack(stickers.trackId()).volumeSteps()),
              (Steps{{3.0, 0.6f}}));
}

TEST_F(CompositionBuilderTest, ThePreviewOverlayKeepsEverythingTheExportDrawsWhatTheVideoShows) {
    auto remix = fullRemix();
    // Labels each overlay subview by its class; "?" marks any other class, and the expected order
    // holds none.
    const auto kinds = [](const ui::View& overlay) {
        std::vector<std::string> out;
        for (const auto& v : overlay.subviews())
            out.push_back(dynamic_cast<ZVTitleItemView*>(v.get())   ? "subtitle"
                          : dynamic_cast<ZVSoundItemView*>(v.get()) ? "sound"
                          : dynamic_cast<ZVImageItemView*>(v.get()) ? "sticker"
                                                                    : "?");
        return out;
    };
    // The subtitle comes first, then the two stickers and the watermark as a third sticker view,
    // and the sound effect's pill last.
    const std::vector<std::string> order{"subtitle", "sticker", "sticker", "sticker", "sound"};

    auto preview = ZVBaseCompositionBuilder(remix).buildComposition(false);
    const auto& overlay = *preview->resourceView();
    // The overlay is laid out in a 480-point square, while the export renders at the clips' own
    // 32×32.
    EXPECT_EQ(overlay.frame(), (gfx::Rect{0, 0, 480, 480}));
    ASSERT_EQ(kinds(overlay), order);
    // The watermark (after the stickers) shows over the whole 5 s.
    const auto& watermark = *overlay.subviews()[3];
    // Values are read from the layer's presentation at a composition time; at 4.0 s the
    // watermark's contents are a 96×32 image.
    auto mark = std::get<gfx::ImagePtr>(watermark.layer()->presentationValueAt("contents", 4.0));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->size(), (gfx::Size{96, 32})) << "the app's watermark sticker";
    for (double t : {0.2, 2.5, 4.85})
        EXPECT_EQ(std::get<double>(watermark.layer()->presentationValueAt("opacity", t)), 1) << t;
    auto title = std::dynamic_pointer_cast<ZVTitleItemView>(overlay.subviews()[0]);
    EXPECT_EQ(title->border()->superlayer(), title->layer());
    EXPECT_TRUE(title->transform().isIdentity());

    // prepareForPlay ties the overlay to the item: the item's resourceView, the overlay's sync
    // layer and the item's audio mix all point back to the build's objects.
    auto item = preview->prepareForPlay();
    EXPECT_EQ(resourceView(*item), preview->resourceView());
    EXPECT_EQ(preview->resourceView()->syncLayer().playerItem(), item);
    EXPECT_EQ(item->audioMix(), preview->audioMix());
    // The item keeps its overlay, which only follows the item: once nobody
    // holds either, both go (with the item's rendered sound).
    std::weak_ptr<av::PlayerItem> weakItem = item;
    std::weak_ptr<ui::View> weakOverlay = preview->resourceView();
    // Once the test drops both the item and the composition, neither may be kept alive by the
    // other, so both weak pointers must expire.
    item.reset();
    preview.reset();
    EXPECT_TRUE(weakItem.expired());
    EXPECT_TRUE(weakOverlay.expired());

    // A fresh export build; the expected layers are those of every overlay subview but the sound
    // pills, in order.
    auto exported = ZVBaseCompositionBuilder(remix).buildComposition(true);
    std::vector<std::shared_ptr<ui::Layer>> expected;
    for (const auto& v : exported->resourceView()->subviews())
        if (!dynamic_cast<ZVSoundItemView*>(v.get())) expected.push_back(v->layer());
    auto session = exported->prepareForExport();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->presetName(), av::kExportPresetHighestQuality);
    EXPECT_EQ(session->outputFileType(), av::ExportFileType::Mpeg4);
    EXPECT_TRUE(session->shouldOptimizeForNetworkUse());
    EXPECT_EQ(session->audioMix(), exported->audioMix());
    EXPECT_EQ(session->videoComposition()->renderSize(), (gfx::Size{32, 32})) << "the clips' size";
    auto tool = std::dynamic_pointer_cast<ui::VideoCompositionLayerTool>(
        session->videoComposition()->animationTool());
    ASSERT_TRUE(tool);
    // The tool's parent layer is flipped and holds the video layer first and a container second,
    // whose sublayers must be exactly the expected non-sound layers.
    const auto& parent = *tool->parentLayer();
    EXPECT_TRUE(parent.isGeometryFlipped());
    ASSERT_EQ(parent.sublayers().size(), 2u);
    EXPECT_EQ(parent.sublayers()[0], tool->videoLayer());
    EXPECT_EQ(parent.sublayers()[1]->sublayers(), expected) << "no sound-effect pills";
    auto exportedTitle =
        std::dynamic_pointer_cast<ZVTitleItemView>(exported->resourceView()->subviews()[0]);
    // For export the subtitle view is flipped vertically, matching the flipped parent, and its
    // dashed border is detached.
    EXPECT_EQ(exportedTitle->transform(), gfx::AffineTransform::makeScale(1, -1));
    EXPECT_FALSE(exportedTitle->border()->superlayer()) << "no dashed frame in the video";
}

}  // namespace
