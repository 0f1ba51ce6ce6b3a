/*
 * Tests ImageView. Frame animations and animated images advance only as the ScreenTest window's
 * clock is advanced. Displayed images are compared by pointer, so each frame must be a distinct
 * image object. The tests also cover the highlighted image fallback, the placement rectangle each
 * content mode computes for an image in given bounds, and the view's default sizing and touch
 * handling.
 */
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

#include "tests/ui_platform/ControlTest.h"

using gfx::Rect;
using gfx::Size;
using ui::ContentMode;
using ui::ImageView;

namespace {

class ImageViewTest : public zvtest::ScreenTest {
  protected:
    // Gives n distinct 10 × 10 images at grey levels 0, 0.1, 0.2 and so on, so each frame can be
    // told apart by pointer.
    std::vector<gfx::ImagePtr> frames(int n) {
        std::vector<gfx::ImagePtr> out;
        for (int i = 0; i < n; ++i)
            out.push_back(gfx::Image::withColor(gfx::Color::white(i / 10.0), {10, 10}));
        return out;
    }
};

TEST_F(ImageViewTest, AnimationFramesFollowTheClock) {
    auto still = gfx::Image::withColor(gfx::Color::red(), {10, 10});
    auto view = place(std::make_shared<ImageView>(still));
    const auto f = frames(4);
    view->setAnimationImages(f);
    view->setAnimationDuration(0.4);
    view->setAnimationRepeatCount(2);
    EXPECT_EQ(view->displayedImage(), still);
    view->startAnimating();
    struct Step {
        double advance;
        int frame;  // -1: the still image, animation over
    };
    // Four frames over 0.4 s gives 0.1 s each, and the advances add up. At 0 s frame 0 shows, at
    // 0.15 s frame 1, and at 0.35 s frame 3. At 0.45 s the second pass has run 0.05 s, so frame 0
    // shows. At 0.65 s frame 2 shows and at 0.75 s frame 3. At 0.85 s both passes (0.8 s) are
    // over, so the still image is back.
    const Step steps[] = {{0, 0}, {0.15, 1}, {0.2, 3}, {0.1, 0}, {0.2, 2}, {0.1, 3}, {0.1, -1}};
    for (const auto& s : steps) {
        window->advance(s.advance);
        SCOPED_TRACE(time.now());
        if (s.frame < 0) {
            EXPECT_FALSE(view->isAnimating());
            EXPECT_EQ(view->displayedImage(), still);
        } else {
            EXPECT_TRUE(view->isAnimating());
            EXPECT_EQ(view->displayedImage(), f[static_cast<std::size_t>(s.frame)]);
        }
    }
}

TEST_F(ImageViewTest, EndlessAnimationRunsUntilStopped) {
    auto view = place(std::make_shared<ImageView>(Rect{0, 0, 10, 10}));
    const auto f = frames(3);
    view->setAnimationImages(f);  // 1/30 s a frame by default
    view->startAnimating();
    // Three frames at 1/30 s make a 0.1 s cycle. 10 s is 100 whole cycles, so the extra 1/30 s
    // plus 0.001 s lands just inside frame 1.
    window->advance(10.0 + 1.0 / 30 + 0.001);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->displayedImage(), f[1]);
    view->stopAnimating();
    EXPECT_FALSE(view->isAnimating());
    // This view was built without an image, so once animation stops nothing is displayed.
    EXPECT_EQ(view->displayedImage(), nullptr);
    // Without frames there is nothing to start.
    view->setAnimationImages({});
    view->startAnimating();
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ImageViewTest, AnimatedImagePlaysItsFrames) {
    const auto f = frames(2);
    auto view = place(std::make_shared<ImageView>(Rect{0, 0, 10, 10}));
    // Two frames over 1 s show 0.5 s each: 0.6 s lands on frame 1, and 1.1 s wraps back to frame
    // 0.
    view->setImage(gfx::Image::animated(f, 1.0));
    EXPECT_EQ(view->displayedImage(), f[0]);
    window->advance(0.6);
    EXPECT_EQ(view->displayedImage(), f[1]);
    window->advance(0.5);
    EXPECT_EQ(view->displayedImage(), f[0]);
}

TEST_F(ImageViewTest, HighlightedImageShowsWhileHighlighted) {
    auto plain = gfx::Image::withColor(gfx::Color::red(), {10, 10});
    auto lit = gfx::Image::withColor(gfx::Color::blue(), {10, 10});
    ImageView view(plain, lit);
    // Built from an image, the view's frame takes that image's 10 × 10 size.
    EXPECT_EQ(view.frame(), (Rect{0, 0, 10, 10}));
    view.setHighlighted(true);
    EXPECT_EQ(view.displayedImage(), lit);
    // While still highlighted, clearing the highlighted image falls back to the plain one.
    view.setHighlightedImage(nullptr);
    EXPECT_EQ(view.displayedImage(), plain);
}

TEST_F(ImageViewTest, ContentModesPlaceTheImage) {
    const Rect bounds{0, 0, 100, 50};
    const Size image{20, 20};
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    // Worked for a 20 × 20 image in 100 × 50 bounds. AspectFit scales by min(5, 2.5) = 2.5 to 50 ×
    // 50, centred at x 25. AspectFill scales by 5 to 100 × 100, overflowing to y −25. Center gives
    // (100 − 20) / 2 = 40 and (50 − 20) / 2 = 15. BottomRight gives 80 and 30.
    const Case cases[] = {
        {ContentMode::ScaleToFill, bounds},
        {ContentMode::ScaleAspectFit, {25, 0, 50, 50}},
        {ContentMode::ScaleAspectFill, {0, -25, 100, 100}},
        {ContentMode::Center, {40, 15, 20, 20}},
        {ContentMode::Top, {40, 0, 20, 20}},
        {ContentMode::BottomRight, {80, 30, 20, 20}},
        {ContentMode::Left, {0, 15, 20, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageView::rectForContentMode(c.mode, image, bounds), c.expected)
            << static_cast<int>(c.mode);
}

TEST_F(ImageViewTest, SizesToItsImageAndTakesNoTouches) {
    auto view = std::make_shared<ImageView>();
    view->setImage(gfx::Image::withColor(gfx::Color::red(), {33, 12}));
    view->sizeToFit();
    EXPECT_EQ(view->frame().size, (Size{33, 12}));
    // Image views ignore touches unless interaction is enabled.
    EXPECT_FALSE(view->isUserInteractionEnabled());
}

}  // namespace
