/*
 * Checks ui::imageByApplyingBlur on a picture that is red on the left and blue on the right. Each
 * case sets a blur radius, an optional tint, a saturation and an optional mask. The result must
 * keep the input's size and scale. Its colour is then read at two columns of the middle row and
 * compared per channel. A null picture must give no result.
 */
#include "platform/ui/ImageEffects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Left half red, right half blue, 40 × 20 pixels at scale 2.
gfx::ImagePtr halves() {
    // Row-major: pixel (x, y) sits at index y * 40 + x, so columns 0–19 take the first colour and
    // 20–39 the second.
    gfx::PixelBuffer pixels(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            pixels.pixels[static_cast<std::size_t>(y) * 40 + x] =
                x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
    return gfx::Image::fromPixels(std::move(pixels), 2);
}

TEST(ImageEffectsTest, BlurSaturationTintAndMask) {
    const auto image = halves();
    struct Case {
        const char* what;
        double radius;
        std::optional<gfx::Color> tint;
        double saturation;
        bool mask;
        // Colour at the left edge, and at the seam (x 19) of the result.
        gfx::Color edge, seam;
    };
    // With saturation 0, pure red (1, 0, 0) turns into a grey equal to its luma, which is red's
    // luma weight times 1, so every channel should be 0.2126.
    const double grey = 0.2126;  // red's luma
    // Black at alpha 0.5 over red halves the red channel, giving (0.5, 0, 0). A radius-3 blur
    // pulls blue into the last red column, so the seam is about half red and half blue. With the
    // mask, that same column stays pure red.
    const Case cases[] = {
        {"unchanged", 0, std::nullopt, 1, false, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"grey", 0, std::nullopt, 0, false, {grey, grey, grey, 1}, {grey, grey, grey, 1}},
        {"black tint at half",
         0,
         gfx::Color::rgba(0, 0, 0, 0.5),
         1,
         false,
         {0.5, 0, 0, 1},
         {0.5, 0, 0, 1}},
        {"blurred seam", 3, std::nullopt, 1, false, {1, 0, 0, 1}, {0.5, 0, 0.5, 1}},
        {"masked: the left half stays sharp", 3, std::nullopt, 1, true, {1, 0, 0, 1}, {1, 0, 0, 1}},
    };
    // A mask opaque on the right half only.
    gfx::PixelBuffer maskPixels(40, 20);
    // Only columns 20–39 are written; columns 0–19 keep whatever the buffer held when it was
    // created.
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            maskPixels.pixels[static_cast<std::size_t>(y) * 40 + x] = 0xFF000000u;
    // The mask uses the same pixel size and scale as the picture, so its right half lines up with
    // the blue half.
    const auto mask = gfx::Image::fromPixels(std::move(maskPixels), 2);
    for (const Case& c : cases) {
        auto out =
            ui::imageByApplyingBlur(image, c.radius, c.tint, c.saturation, c.mask ? mask : nullptr);
        ASSERT_TRUE(out) << c.what;
        EXPECT_EQ(out->size(), image->size()) << c.what;
        EXPECT_DOUBLE_EQ(out->scale(), 2) << c.what;
        // Samples are taken on row 10, the middle of the 20 rows.
        for (auto [x, want] : {std::pair{0, c.edge}, std::pair{19, c.seam}}) {
            const gfx::Color got = out->colorAt(x, 10);
            // The check is per channel, with a tolerance of 0.08 for blur spread; alpha is not
            // checked.
            EXPECT_NEAR(got.r, want.r, 0.08) << c.what << " x " << x;
            EXPECT_NEAR(got.g, want.g, 0.08) << c.what << " x " << x;
            EXPECT_NEAR(got.b, want.b, 0.08) << c.what << " x " << x;
        }
    }
    EXPECT_FALSE(ui::imageByApplyingBlur(nullptr, 3, std::nullopt, 1));
}

}  // namespace
