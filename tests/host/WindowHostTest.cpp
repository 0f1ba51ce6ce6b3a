#include "platform/host/WindowHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/DesktopWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {

using WindowHostTest = zvtest::PlatformTest;

// A card turned almost edge-on shrinks its picture to a sliver; the window
// keeps one surface from frame to frame, and the frames after that one still
// show what changes.
TEST_F(WindowHostTest, FramesAfterAPictureShrunkToASliverStillShowWhatChanges) {
    zvtest::DesktopWindow desktop;
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->setBackgroundColor(gfx::Color::whiteColor());
    auto card =
        std::make_shared<ui::ImageView>(gfx::Image::withColor(gfx::Color::green(), {353, 141}, 2));
    card->setFrame({11, 166, 353, 141});
    card->setTransform(gfx::AffineTransform::makeScale(7.6e-6, 1));
    screen->view()->addSubview(card);
    ui::testing::TestWindow shown(screen);

    std::vector<gfx::Color> middles;
    host::HostOptions options;
    options.scale = 2;
    const auto status = host::showInWindow(options, [&](const host::PresentedFrame& frame) {
        middles.push_back(frame.pixels.colorAt(375, 473));
        // The card turns to face the viewer; the next turn draws again.
        card->setTransform(gfx::AffineTransform::identity());
        foundation::RunLoop::main().post([] {});
        return middles.size() < 3;
    });
    ASSERT_EQ(status, std::optional<int>(0));
    ASSERT_EQ(middles.size(), 3u);
    EXPECT_EQ(middles[0], gfx::Color::whiteColor()) << "a sliver of the card";
    EXPECT_EQ(middles.back(), gfx::Color::green());
}

}  // namespace
