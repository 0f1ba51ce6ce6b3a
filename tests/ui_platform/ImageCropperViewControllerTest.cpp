#include "platform/ui/ImageCropperViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace image_cropper_view_controller_test {

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                        kYellow = 0xFFFFFF00u;

// 200 × 200 pixels: red, green / blue, yellow.
gfx::ImagePtr quadrants() {
    gfx::PixelBuffer buffer(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            buffer.pixels[static_cast<std::size_t>(y) * 200 + x] =
                y < 100 ? (x < 100 ? kRed : kGreen) : (x < 100 ? kBlue : kYellow);
    return gfx::Image::fromPixels(std::move(buffer));
}

struct Outcome : ui::ImageCropperDelegate {
    int finished = 0, cancelled = 0;
    gfx::ImagePtr image;
    void imageCropperDidFinished(ui::ImageCropperViewController&, const gfx::ImagePtr& i) override {
        ++finished;
        image = i;
    }
    void imageCropperDidCancel(ui::ImageCropperViewController&) override { ++cancelled; }
};

class ImageCropperTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<ui::ImageCropperViewController> cropper =
        std::make_shared<ui::ImageCropperViewController>(quadrants(), gfx::Rect{0, 100, 375, 375},
                                                         3);
    ui::testing::TestWindow window{cropper};
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    ImageCropperTest() {
        cropper->setDelegate(outcome);
        window.runUntilIdle();
    }
    // Drags inside the square, twice, toward a side (-1, 0 or 1 on each
    // axis): past the picture's edge, it springs back to that edge.
    void panFar(int dx, int dy) {
        for (int i = 0; i < 2; ++i) {
            const gfx::Point from{187.5 - dx * 170, 287.5 - dy * 170};
            const gfx::Point to{187.5 + dx * 170, 287.5 + dy * 170};
            ASSERT_TRUE(window.drag(from, to, 0.5, 20));
            window.advance(3);
        }
    }
    gfx::ImagePtr confirm() {
        EXPECT_TRUE(window.tapText("确定"));
        EXPECT_EQ(outcome->finished, 1);
        return outcome->image;
    }
};

// Each corner of the result, read from the result's own pixels.
std::vector<std::uint32_t> corners(const gfx::ImagePtr& image) {
    const int w = image->pixelWidth() - 1, h = image->pixelHeight() - 1;
    std::vector<std::uint32_t> out;
    for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
        out.push_back(
            image->pixels().pixels[static_cast<std::size_t>(y) * image->pixelWidth() + x]);
    return out;
}

TEST_F(ImageCropperTest, OpensWithThePictureJustCoveringTheSquare) {
    EXPECT_DOUBLE_EQ(cropper->scrollView()->zoomScale(), 375.0 / 200);
    // A pinch out below the cover scale springs back: no gap in the square.
    cropper->scrollView()->magnify(0.25, {187.5, 287.5});
    window.advance(3);
    EXPECT_DOUBLE_EQ(cropper->scrollView()->zoomScale(), 375.0 / 200);
    const auto path = zvtest::screenshotPath(home.path(), "cropper.png");
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string()));
    auto whole = confirm();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelWidth(), 200);
    EXPECT_EQ(whole->pixelHeight(), 200);
    EXPECT_EQ(corners(whole), (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kYellow}));
}

// Zoomed in twice the cover scale, the square holds 100 × 100 pixels; a pan
// to a corner puts exactly one quadrant under it.
TEST_F(ImageCropperTest, AfterZoomAndPanTheResultIsExactlyTheRegionUnderTheSquare) {
    struct Case {
        int dx, dy;
        std::uint32_t colour;
    };
    const gfx::Point offset = cropper->scrollView()->contentOffset();
    cropper->scrollView()->magnify(2, {offset.x + 187.5, offset.y + 287.5});
    window.advance(3);
    EXPECT_DOUBLE_EQ(cropper->scrollView()->zoomScale(), 375.0 / 200 * 2);
    // From one corner to the next: top left, top right, bottom right, bottom left.
    for (const Case& c :
         {Case{1, 1, kRed}, Case{-1, 0, kGreen}, Case{0, -1, kYellow}, Case{1, 0, kBlue}}) {
        outcome->finished = 0;
        panFar(c.dx, c.dy);
        auto region = confirm();
        ASSERT_TRUE(region);
        EXPECT_EQ(region->pixelWidth(), 100);
        EXPECT_EQ(region->pixelHeight(), 100);
        EXPECT_EQ(corners(region), std::vector<std::uint32_t>(4, c.colour)) << c.dx << "," << c.dy;
    }
}

TEST_F(ImageCropperTest, ZoomStopsAtTheLimitAndCancelHandsNothing) {
    cropper->scrollView()->magnify(10, {187.5, 287.5});
    window.advance(3);
    EXPECT_DOUBLE_EQ(cropper->scrollView()->zoomScale(), 375.0 / 200 * 3);
    ASSERT_TRUE(window.tapText("取消"));
    EXPECT_EQ(outcome->cancelled, 1);
    EXPECT_EQ(outcome->finished, 0);
}

}  // namespace image_cropper_view_controller_test
