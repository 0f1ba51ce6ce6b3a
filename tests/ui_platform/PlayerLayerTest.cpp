/*
 * Renders two PlayerLayers that show one player of a 160 × 120 marked video, one filling and one
 * fitting its square in a 200 × 100 window. The fixture builds the video, the player and both
 * layers; render() draws the window at scale 2, and the colour helpers read points back from the
 * bitmap. The tests compare each layer's computed videoRect with exact aspect arithmetic, decode
 * the frame number from the marks drawn across the picture, and check when the renderer reports
 * animation.
 */
#include "platform/ui/PlayerLayer.h"

#include <gtest/gtest.h>

#include "platform/av/FrameSource.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

using gfx::Rect;

// Compares rectangles field by field with a 0.01 tolerance, since thirds such as 100 / 6 are not
// exact in double.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

// Two square layers on one player of a 160 × 120 marked video: filling on
// the left, fitting on the right, over a red window.
class PlayerLayerTest : public zvtest::PlatformTest {
  protected:
    PlayerLayerTest() : screen(std::make_shared<ui::ViewController>(), {200, 100}) {
        root = screen.rootViewController()->view();
        root->setBackgroundColor(gfx::Color::red());
        zvtest::VideoFixture fixture;
        fixture.marksFrames = true;
        fixture.withAudio = false;
        player =
            av::Player::create(zvtest::makeVideo(home.path() / "marked.mp4", fixture).string());
        fill = ui::PlayerLayer::playerLayer(player);
        // Only the left layer is set to fill; the right one keeps the default gravity, which the
        // tests expect to letterbox.
        fill->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
        fill->setFrame({0, 0, 100, 100});
        fit = ui::PlayerLayer::playerLayer(player);
        fit->setFrame({100, 0, 100, 100});
        root->layer()->addSublayer(fill);
        root->layer()->addSublayer(fit);
    }

    gfx::BitmapSurface render() {
        ui::RenderOptions options;
        options.scale = 2;
        options.drawsStatusBar = false;
        return renderer.render(*screen.window(), options);
    }
    // Checks red and green only, so the test treats any light pixel as white.
    static bool white(const gfx::BitmapSurface& s, double x, double y) {
        const gfx::Color c = s.colorAt(int(x * s.scale()), int(y * s.scale()));
        return c.r > 0.5 && c.g > 0.5;
    }
    static bool red(const gfx::BitmapSurface& s, double x, double y) {
        const gfx::Color c = s.colorAt(int(x * s.scale()), int(y * s.scale()));
        return c.r > 0.8 && c.g < 0.2 && c.b < 0.2;
    }
    // Bit b of the frame mark (0 the highest) where the picture lies at `picture`
    // in the window.
    static bool bit(const gfx::BitmapSurface& s, const Rect& picture, int b) {
        return white(s, picture.x() + (b + 0.5) * picture.width() / 8,
                     picture.y() + 0.75 * picture.height());
    }

    ui::testing::TestWindow screen;
    std::shared_ptr<ui::View> root;
    ui::Renderer renderer;
    std::shared_ptr<av::Player> player;
    std::shared_ptr<ui::PlayerLayer> fill, fit;
};

TEST_F(PlayerLayerTest, FillAndFitShowThePlayersFrameInBothLayers) {
    // Before the item is ready nothing shows.
    EXPECT_FALSE(fit->isReadyForDisplay());
    EXPECT_TRUE(fit->videoRect().isEmpty());
    auto before = render();
    EXPECT_TRUE(red(before, 10, 10));
    EXPECT_TRUE(red(before, 150, 50));

    ASSERT_TRUE(time.waitFor([&] { return player->status() == av::Player::Status::ReadyToPlay; }));
    EXPECT_TRUE(fit->isReadyForDisplay());
    // Filling 100 × 100 scales 160 × 120 by 100 / 120 to 133.3 × 100, centred: x = (100 − 133.3) /
    // 2 = −16.7.
    expectRect(fill->videoRect(), {-100.0 / 6, 0, 400.0 / 3, 100});  // cropped
    // Fitting scales by 100 / 160 to 100 × 75, centred: y = (100 − 75) / 2 = 12.5.
    expectRect(fit->videoRect(), {0, 12.5, 100, 75});                // letterboxed

    player->play();
    time.advance(1.0);  // frame 25 = 00011001
    auto shown = render();
    // Upright: the white quarter at the top left, black beside it.
    EXPECT_TRUE(white(shown, 10, 20));
    EXPECT_FALSE(white(shown, 90, 20));
    EXPECT_TRUE(white(shown, 110, 20));
    EXPECT_FALSE(white(shown, 190, 20));
    // The fitted picture leaves the window's red above and below; the filled
    // one is cut at its bounds and covers its square.
    EXPECT_TRUE(red(shown, 150, 5));
    EXPECT_TRUE(red(shown, 150, 95));
    // The point just inside the fit square's top left lies above its picture.
    EXPECT_TRUE(red(shown, 101, 5));
    EXPECT_FALSE(red(shown, 50, 95));
    const Rect fitted{100, 12.5, 100, 75}, filled{-100.0 / 6, 0, 400.0 / 3, 100};
    const int frame = 25;
    for (int b = 0; b < 8; ++b) {
        // Bit b counts from the highest of eight: for 25, b 3 gives 25 >> 4 = 1, so it is set.
        const bool set = (frame >> (7 - b)) & 1;
        EXPECT_EQ(bit(shown, fitted, b), set) << "fit bit " << b;
        // The filled picture's outer cells fall outside its square: cell 0's centre is at −16.7 +
        // 8.3 = −8.3 and cell 7's at 108.3, past the bound at 100.
        if (b > 0 && b < 7) {  // the filled picture's edges are cut
            EXPECT_EQ(bit(shown, filled, b), set) << "fill bit " << b;
        }
    }
    // Reaching frame 25 took plain playback, with no seek.
    EXPECT_EQ(player->currentItem()->frameSource()->seekCount(), 0);

    ui::testing::screenshot(screen.window(),
                            zvtest::screenshotPath(home.path(), "player-layers.png").string(), 2);
}

TEST_F(PlayerLayerTest, APlayingVisibleLayerAnimates) {
    ASSERT_TRUE(time.waitFor([&] { return fit->isReadyForDisplay(); }));
    EXPECT_FALSE(ui::Renderer::isAnimating(*root));
    player->play();
    // Playing with a visible layer makes the renderer keep drawing.
    EXPECT_TRUE(ui::Renderer::isAnimating(*root));
    fill->setHidden(true);
    // One visible layer is enough.
    EXPECT_TRUE(ui::Renderer::isAnimating(*root));
    fit->setHidden(true);
    // With both layers hidden, a playing player needs no redraw.
    EXPECT_FALSE(ui::Renderer::isAnimating(*root));
    fit->setHidden(false);
    player->pause();
    // A paused player does not animate, even with a layer visible.
    EXPECT_FALSE(ui::Renderer::isAnimating(*root));
}

}  // namespace
