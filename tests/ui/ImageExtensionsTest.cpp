/*
 * Tests the image helpers: JPEG compression to a byte budget, scaling to the 640 limit,
 * fill-and-crop, splitting sprite sheets, orientation fixes, asset thumbnails and blur. The inputs
 * are deterministic. noiseImage fills pixels from a fixed-seed generator so that JPEG sizes depend
 * on the quality. sheet paints each frame with its index in the low byte, and frameIndex reads
 * that index back from a frame's first pixel.
 */
#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Context.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ImageTool.h"
#include "ui/UIImage+Extensions.h"

namespace {

using gfx::Color;
using gfx::Image;
using gfx::ImagePtr;

// Noise so that JPEG sizes depend on the quality.
ImagePtr noiseImage(int w, int h) {
    gfx::PixelBuffer buffer(w, h);
    // A fixed seed gives the same pixels, and so the same JPEG sizes, on every run.
    std::uint32_t seed = 12345;
    for (auto& p : buffer.pixels) {
        seed = seed * 1103515245 + 12345;
        // The top byte is always full alpha, and the lower 24 bits come from the generator.
        p = 0xFF000000u | (seed >> 8);
    }
    return Image::fromPixels(std::move(buffer));
}

// Columns of solid colour, one per frame, in reading order.
ImagePtr sheet(int columns, int rows, int side) {
    gfx::PixelBuffer buffer(columns * side, rows * side);
    for (int y = 0; y < rows * side; ++y)
        for (int x = 0; x < columns * side; ++x)
            buffer.pixels[static_cast<std::size_t>(y) * columns * side + x] =
                0xFF000000u | static_cast<std::uint32_t>((y / side) * columns + x / side);
    return Image::fromPixels(std::move(buffer));
}

int frameIndex(const ImagePtr& frame) {
    return static_cast<int>(frame->pixels().pixels[0] & 0xFF);
}

TEST(ImageExtensionsTest, CompressToBudget) {
    std::vector<float> tried;
    // The fake encoder records each quality tried and returns q × 1024 × 1024 / 9 bytes, which is
    // q × 1024 / 9 KB.
    auto encoder = [&](float q) {
        tried.push_back(q);
        // Bigger at higher quality: 100 KB at 0.9 down to about 11 KB at 0.1.
        return std::optional<std::vector<std::uint8_t>>(
            std::vector<std::uint8_t>(static_cast<std::size_t>(q * 1024 * 1024 / 9.0)));
    };
    compressToSize(200, encoder);
    EXPECT_EQ(tried, (std::vector<float>{0.9f})) << "fits at once: one encoding";

    tried.clear();
    // At 1024q/9 KB, qualities 0.9 to 0.5 give about 102, 91, 80, 68 and 57 KB, and 0.4 gives
    // about 45.5 KB. So the sixth try is the first within 50 KB.
    EXPECT_LE(compressToSize(50, encoder).size(), 50u * 1024);
    EXPECT_EQ(tried.size(), 6u) << "0.9 … 0.4, the first that fits";

    tried.clear();
    // A 1 KB budget is never met, so the search stops at its lowest quality, near 0.1, and returns
    // that encoding of about 11 KB.
    const auto smallest = compressToSize(1, encoder);
    ASSERT_EQ(tried.size(), 9u) << "never more than nine";
    EXPECT_NEAR(tried.back(), 0.1f, 1e-6);
    EXPECT_GT(smallest.size(), 1024u) << "may still exceed the budget";
}

TEST(ImageExtensionsTest, CompressRealJpeg) {
    auto image = noiseImage(200, 200);
    // A 2048 KB budget is met at the first quality, so the result equals a direct encoding at 0.9.
    const auto best = compressToSize(*image, 2048);
    EXPECT_EQ(best, *image->jpegData(0.9f));
    const auto tight = compressToSize(*image, 1);
    EXPECT_EQ(tight, *image->jpegData(static_cast<float>(0.0999999270)));
    EXPECT_NE(Image::fromData(tight), nullptr) << "still a JPEG";
}

TEST(ImageExtensionsTest, ScalingToThe640Limit) {
    const struct {
        double w, h;
        double outW, outH;
        bool same;
    } cases[] = {
        {639, 2000, 639, 2000, true},
        {1280, 960, 1280 * 640 / 960.0, 640, false},
        {800, 1600, 640, 1280, false},
        {1000, 300, 1000 * 640 / 300.0, 640, false},  // enlarged to 640 high
    };
    for (const auto& c : cases) {
        auto image = Image::withColor(Color::red(), {c.w, c.h});
        // A width under 640 returns the same image object. Otherwise the shorter side becomes 640
        // with the aspect ratio kept, which can enlarge a wide, short image.
        auto out = ImageTool::imageByScalingToMaxSize(image);
        EXPECT_EQ(out == image, c.same) << c.w << "x" << c.h;
        // The width is allowed one point for rounding; the height must be exact.
        EXPECT_NEAR(out->size().width, c.outW, 1.0);
        EXPECT_NEAR(out->size().height, c.outH, 1e-9);
    }
}

TEST(ImageExtensionsTest, FillAndCentreCrop) {
    // Left half red, right half blue, 40 × 20; cropped into 20 × 20 keeps the
    // middle: red on the left, blue on the right.
    auto image = Image::render({40, 20}, 1, false, [](gfx::Context& c) {
        c.setFillColor(Color::red());
        c.fillRect({0, 0, 20, 20});
        c.setFillColor(Color::blue());
        c.fillRect({20, 0, 20, 20});
    });
    auto out = ImageTool::imageByScalingAndCroppingForSourceImage(image, {20, 20});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (gfx::Size{20, 20}));
    // Sampled away from the colour boundary, so that resampling at the edge does not decide the
    // result.
    EXPECT_EQ(out->colorAt(2, 10), Color::red());
    EXPECT_EQ(out->colorAt(17, 10), Color::blue());
}

TEST(ImageExtensionsTest, SpriteSheets) {
    // A 300 × 200 sheet with 100-point frames gives six frames in reading order.
    auto frames = spritesWithSpriteSheetImage(sheet(3, 2, 100), {100, 100});
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frameIndex((*frames)[i]), i);
        EXPECT_EQ((*frames)[i]->pixelWidth(), 100);
    }
    // Starting at frame 4 and taking two gives frames 4 and 5.
    auto part = spritesWithSpriteSheetImage(sheet(3, 2, 10), 4, 2, {10, 10});
    ASSERT_TRUE(part);
    ASSERT_EQ(part->size(), 2u);
    EXPECT_EQ(frameIndex((*part)[0]), 4);
    EXPECT_EQ(frameIndex((*part)[1]), 5);

    // A null image, zero counts or a zero frame size each give no result.
    EXPECT_FALSE(spritesWithSpriteSheetImage(nullptr, {10, 10}));
    EXPECT_FALSE(spritesWithSpriteSheetImage(sheet(1, 1, 10), 0, 0, {10, 10}));
    EXPECT_FALSE(spritesWithSpriteSheetImage(sheet(1, 1, 10), {0, 0}));
}

TEST(ImageExtensionsTest, OrientationFixes) {
    auto up = Image::withColor(Color::green(), {30, 10}, 2);
    // An upright image is returned as the same object.
    EXPECT_EQ(fixOrientation(up), up);
    auto turned = up->withOrientation(gfx::ImageOrientation::Right);
    // A Right-oriented 30 × 10 point image at scale 2 is redrawn upright at scale 1, with its
    // sides swapped to 10 × 30 pixels.
    auto fixed = fixOrientation(turned);
    EXPECT_EQ(fixed->orientation(), gfx::ImageOrientation::Up);
    EXPECT_EQ(fixed->scale(), 1);
    EXPECT_EQ(fixed->pixelWidth(), 10) << "points taken as pixels";
    EXPECT_EQ(fixed->pixelHeight(), 30);

    EXPECT_EQ(createImageWithColor(Color::red())->size(), (gfx::Size{1, 1}));
    EXPECT_EQ(ImageTool::imageWithColor(Color::red(), {4, 3})->pixelWidth(), 4);
}

TEST(ImageExtensionsTest, AssetThumbnailIsUprightAndBounded) {
    zvtest::TempHome home;
    const auto path = (home.path() / "photo.jpg").string();
    auto photo = noiseImage(400, 200)->withOrientation(gfx::ImageOrientation::Right);
    const auto jpeg = *photo->jpegData(0.8);
    foundation::FileManager::writeAtomically(
        path, {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
    // The 400 × 200 photo, marked as turned right, is upright at 200 × 400. Bounded to 100, that
    // gives 50 × 100.
    auto thumb = imageForAsset(path, 100);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->orientation(), gfx::ImageOrientation::Up);
    EXPECT_EQ(thumb->pixelWidth(), 50);
    EXPECT_EQ(thumb->pixelHeight(), 100);
    EXPECT_EQ(imageForAsset(path, 1000)->pixelHeight(), 400) << "never enlarged";
    // A file that does not exist gives no image.
    EXPECT_FALSE(imageForAsset((home.path() / "missing.jpg").string(), 100));
}

TEST(ImageExtensionsTest, BlurGrowsTheExtent) {
    ImagePtr blurred;
    // The callback runs before imageToBlur returns here, since the result is read straight after
    // the call.
    ImageTool::imageToBlur(
        Image::withColor(Color::red(), {10, 10}), [&](ImagePtr out) { blurred = out; }, 2);
    ASSERT_TRUE(blurred);
    // A radius of 2 adds 6 pixels on each side, so the 10-pixel image becomes 22. The centre stays
    // red while the new corner is almost fully transparent.
    EXPECT_EQ(blurred->pixelWidth(), 10 + 2 * 6);
    EXPECT_NEAR(blurred->colorAt(11, 11).r, 1.0, 0.02);
    EXPECT_LT(blurred->colorAt(0, 0).a, 0.05);
}

}  // namespace
