#include "platform/ui/VideoCompositionLayerTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "platform/av/ExportSession.h"
#include "platform/av/ImageGenerator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

using av::MediaTime;

// A red clip of 96 × 96 exported with overlays drawn by the layer tool, the
// parent geometry-flipped as an editor does it.
class VideoCompositionLayerToolTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        zvtest::VideoFixture fixture;
        fixture.width = fixture.height = 96;
        fixture.seconds = 1;
        fixture.framesPerSecond = 30;
        fixture.withAudio = false;
        fixture.solid = gfx::Color::red();
        source = av::Asset::open(zvtest::makeVideo(home.path() / "red.mp4", fixture).string());
        ASSERT_TRUE(source);
        parent->setFrame({0, 0, 96, 96});
        video->setFrame({0, 0, 96, 96});
        parent->addSublayer(video);
        parent->addSublayer(overlay);
        parent->setGeometryFlipped(true);
    }

    std::shared_ptr<av::Asset> exported() {
        auto composition = av::VideoComposition::withPropertiesOfAsset(*source);
        composition->setAnimationTool(ui::VideoCompositionLayerTool::make(video, parent));
        auto session = av::ExportSession::create(source, av::kExportPresetHighestQuality);
        EXPECT_TRUE(session);
        session->setVideoComposition(composition);
        session->setOutputPath((home.path() / "overlaid.mp4").string());
        std::atomic<bool> done{false};
        session->exportAsynchronously([&] { done = true; });
        EXPECT_TRUE(time.waitFor([&] { return done.load(); }, 60));
        EXPECT_EQ(session->status(), av::ExportSession::Status::Completed)
            << (session->error() ? session->error()->text : "");
        return av::Asset::open(session->outputPath());
    }

    static gfx::ImagePtr frame(const std::shared_ptr<av::Asset>& asset, double t) {
        return av::ImageGenerator(asset).copyImage(MediaTime::fromSeconds(t, 600));
    }

    std::shared_ptr<av::Asset> source;
    std::shared_ptr<ui::Layer> parent = ui::Layer::layer(), video = ui::Layer::layer(),
                               overlay = ui::Layer::layer();
};

bool isGreen(const gfx::Color& c) {
    return c.g > 0.6 && c.r < 0.35;
}

// A square slides left to right over the first second of the media: begin
// time 0 is the media's start though it was added 5 s into the clock.
TEST_F(VideoCompositionLayerToolTest, AnAnimatedLayerShowsAtItsPlaceAndMediaTimeInEachFrame) {
    time.advance(5);
    auto square = ui::Layer::layer();
    square->setBackgroundColor(gfx::Color::green());
    square->setBounds({0, 0, 16, 16});
    square->setPosition({80, 16});  // where it rests once the slide is over
    auto slide = ui::BasicAnimation::animationWithKeyPath("position");
    slide->setFromValue(gfx::Point{16, 16});
    slide->setToValue(gfx::Point{80, 16});
    slide->setDuration(1);
    slide->setRemovedOnCompletion(false);
    square->addAnimation(slide);
    overlay->addSublayer(square);

    auto result = exported();
    ASSERT_TRUE(result);
    struct Case {
        double t;
        double x;  // the square's centre then, y 16 from the top
    } cases[] = {{0.0, 16}, {0.5, 48}, {0.9, 73.6}};
    for (const auto& c : cases) {
        auto image = frame(result, c.t);
        ASSERT_TRUE(image) << c.t;
        EXPECT_TRUE(isGreen(image->colorAt(int(c.x), 16))) << c.t << " at its place";
        EXPECT_FALSE(isGreen(image->colorAt(int(c.x), 80))) << c.t << " not mirrored down";
        EXPECT_FALSE(isGreen(image->colorAt(int(std::fmod(c.x + 40, 96)), 16))) << c.t;
    }
}

// A label scaled by (1, -1) under the flipped parent reads as in the
// preview, where it is drawn unscaled: its text region matches the
// preview's better than the preview turned upside down does.
TEST_F(VideoCompositionLayerToolTest, ALabelScaledUpsideDownUnderTheFlippedParentComesOutUpright) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{8, 24, 80, 48});
    label->setText("T");
    label->setFont(gfx::Font::boldSystemFont(40));
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::black());
    label->setTextAlignment(gfx::TextAlignment::Center);

    // The preview: the label as it is, on a red ground like the video's.
    gfx::BitmapSurface preview(96, 96, 1.0);
    preview.clear(gfx::Color::red());
    ui::Renderer().renderLayer(*label->layer(), preview.context(), {});
    auto shown = preview.makeImage();

    label->setTransform(gfx::AffineTransform::makeScale(1, -1));
    overlay->addSublayer(label->layer());
    auto result = exported();
    ASSERT_TRUE(result);
    auto image = frame(result, 0.5);
    ASSERT_TRUE(image);
    const gfx::Rect region{8, 24, 80, 48};
    const double upright = zvtest::pictureDifference(*image, *shown, region, false);
    const double mirrored = zvtest::pictureDifference(*image, *shown, region, true);
    EXPECT_LT(upright, 0.05);
    EXPECT_LT(upright * 3, mirrored) << "the text would read upside down";
}

}  // namespace
