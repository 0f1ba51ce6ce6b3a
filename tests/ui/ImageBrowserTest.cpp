/*
 * Tests ImageBrowser::showImage. An image view at a known frame is added to a HostScreen in a
 * TestWindow and opened in the browser. The test checks that the image is zoomed to the full
 * screen width on a backdrop, and that a tap returns it to the source frame and removes the
 * backdrop.
 */
#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/ImageBrowser.h"

namespace {

class ImageBrowserTest : public zvtest::SharingTest {
  protected:
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    ui::testing::TestWindow window{host};
};

TEST_F(ImageBrowserTest, ZoomsTheImageToFullWidthAndBackOnATap) {
    auto source = std::make_shared<ui::ImageView>(gfx::Rect{40, 200, 100, 50});
    source->setImage(gfx::Image::withColor(gfx::Color::fromRGB(0x4fc396), {300, 150}, 1));
    host->view()->addSubview(source);
    // Lays the source out in the window before the browser reads its frame.
    window.runUntilIdle();
    ImageBrowser::showImage(source);
    window.advance(0.5);
    // The browser is the window's last subview, and the enlarged image is found there by tag 1.
    auto shown = window.window()->subviews().back()->viewWithTag(1);
    ASSERT_TRUE(shown);
    // 300 × 150 at the screen's width: 187.5 high, centred.
    EXPECT_EQ(shown->frame(), (gfx::Rect{0, (667 - 187.5) / 2, 375, 187.5}));
    EXPECT_DOUBLE_EQ(shown->superview()->alpha(), 1);
    shoot(window, "image_browser_quick.png");
    auto background = shown->superview();
    ASSERT_TRUE(window.tapAt({10, 10}));
    // 0.15 s after the tap the backdrop is still attached. By 0.65 s it is removed and the image
    // is back at the source's frame.
    window.advance(0.15);
    EXPECT_TRUE(background->superview());
    window.advance(0.5);
    EXPECT_FALSE(background->superview());
    EXPECT_EQ(shown->frame(), (gfx::Rect{40, 200, 100, 50}));
}

}  // namespace
