/*
 * Tests gfx::Image. Bytes that are not a picture give nullptr, and each of the eight orientations
 * turns upright to the expected corner cells. JPEG keeps its orientation tag in either byte order,
 * while PNG stores the picture upright. Sizes are in points, from pixels divided by scale, and an
 * @2x file name sets the scale. Cropping, resizing, colour images, cap insets, animation frames,
 * the named-image provider, nine-slice geometry and reduced JPEG decoding are covered too. Most
 * checks build the 3 x 2 grid of coloured cells and probe cell centres near the corners.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "tests/graphics/ColorNear.h"

using namespace gfx;

namespace {

// Stored pixels, three wide and two high:   A B C
//                                           D E F
const Color A = Color::red(), B = Color::green(), C = Color::blue(), D = Color::whiteColor(),
            E = Color::black(), F = Color::fromRGB(0xFFFF00);

// Builds opaque pixels with cells cell pixels square, each word alpha in the top byte then red,
// green and blue, with a channel of 1.0 becoming 255.
PixelBuffer gridPixels(int cell) {
    const Color grid[2][3] = {{A, B, C}, {D, E, F}};
    PixelBuffer p(3 * cell, 2 * cell);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color c = grid[y / cell][x / cell];
            p.pixels[y * p.width + x] = 0xFF000000u | unsigned(c.r * 255) << 16 |
                                        unsigned(c.g * 255) << 8 | unsigned(c.b * 255);
        }
    return p;
}

using gfxtest::near;

// Each orientation, the upright size in cells and the stored cell shown at the
// upright picture's top-left, top-right and bottom-left corners.
struct OrientationCase {
    ImageOrientation orientation;
    int columns, rows;
    Color topLeft, topRight, bottomLeft;
};
// For Right the upright picture is 2 x 3: the stored left column read upward (D, A) becomes the
// top row, and the right column read upward (F, C) the bottom one, giving corners D, A and F.
const OrientationCase kOrientations[] = {
    {ImageOrientation::Up, 3, 2, A, C, D},
    {ImageOrientation::Down, 3, 2, F, D, C},
    {ImageOrientation::UpMirrored, 3, 2, C, A, F},
    {ImageOrientation::DownMirrored, 3, 2, D, F, A},
    {ImageOrientation::Right, 2, 3, D, A, F},
    {ImageOrientation::Left, 2, 3, C, F, A},
    {ImageOrientation::LeftMirrored, 2, 3, A, D, C},
    {ImageOrientation::RightMirrored, 2, 3, F, C, D},
};

void expectCorners(const Image& upright, const OrientationCase& c, int cell, double tol) {
    // The probes sit half a cell in from each edge, in a cell's middle away from blended borders;
    // for cell 16 and three columns, w = 48 and the probes are at x = 8 and x = 39.
    int w = c.columns * cell, h = c.rows * cell, m = cell / 2;
    ASSERT_EQ(upright.orientation(), ImageOrientation::Up);
    ASSERT_EQ(upright.pixelWidth(), w);
    ASSERT_EQ(upright.pixelHeight(), h);
    EXPECT_TRUE(near(upright.colorAt(m, m), c.topLeft, tol));
    EXPECT_TRUE(near(upright.colorAt(w - 1 - m, m), c.topRight, tol));
    EXPECT_TRUE(near(upright.colorAt(m, h - 1 - m), c.bottomLeft, tol));
}

}  // namespace

TEST(ImageTest, BytesThatAreNotAnImageGiveNone) {
    // Valid encodings whose prefixes make the truncated cases below.
    auto png = Image::withColor(Color::red(), {4, 4})->pngData();
    auto jpeg = Image::withColor(Color::red(), {4, 4})->jpegData(0.8);
    ASSERT_TRUE(png && jpeg);
    std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
        std::vector<std::uint8_t>(png->begin(), png->begin() + 20),    // cut-off PNG
        std::vector<std::uint8_t>(jpeg->begin(), jpeg->begin() + 30),  // cut-off JPEG header
        {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
    };
    // Each case, the truncated copies of valid encodings included, must give nullptr rather than a
    // partial image.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Image::fromData(cases[i]), nullptr) << i;
    // A null pointer with a non-zero length gives nullptr.
    EXPECT_EQ(Image::fromData(nullptr, 10), nullptr);
    EXPECT_EQ(Image::fromFile("/nonexistent/picture.png"), nullptr);
}

TEST(ImageTest, UprightFollowsEachOrientation) {
    auto stored = Image::fromPixels(gridPixels(1));
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        auto oriented = stored->withOrientation(c.orientation);
        EXPECT_EQ(oriented->size(), (Size{double(c.columns), double(c.rows)}));
        // Each cell is one pixel, so the upright copy must match exactly.
        expectCorners(*oriented->upright(), c, 1, 0);
        // Reading the oriented image directly agrees with its upright copy.
        EXPECT_EQ(oriented->colorAt(0, 0), c.topLeft);
    }
}

TEST(ImageTest, JpegRoundTripKeepsOrientationAndPixels) {
    const int cell = 16;
    auto stored = Image::fromPixels(gridPixels(cell));
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        // The JPEG keeps the stored pixels and writes the orientation as a tag, so the decoded
        // image has stored dimensions of 3 * cell by 2 * cell.
        auto jpeg = stored->withOrientation(c.orientation)->jpegData(0.9);
        ASSERT_TRUE(jpeg);
        auto decoded = Image::fromData(*jpeg);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->orientation(), c.orientation);
        EXPECT_EQ(decoded->pixelWidth(), 3 * cell);
        EXPECT_EQ(decoded->pixelHeight(), 2 * cell);
        // 0.08 allows for lossy compression.
        expectCorners(*decoded->upright(), c, cell, 0.08);
    }
}

TEST(ImageTest, LittleEndianOrientationTagsAreRead) {
    // Cameras often write the tag block little-endian; rewrite ours that way.
    auto jpeg =
        *Image::fromPixels(gridPixels(8))->withOrientation(ImageOrientation::Right)->jpegData(0.9);
    const std::string big("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06", 26);
    const std::string little("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0", 26);
    std::string bytes(jpeg.begin(), jpeg.end());
    // The block must be found exactly as written, in big-endian form with a single entry.
    auto at = bytes.find(big);
    ASSERT_NE(at, std::string::npos);
    // Both blocks are 26 bytes, so nothing after the replacement shifts.
    bytes.replace(at, big.size(), little);
    auto decoded =
        Image::fromData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->orientation(), ImageOrientation::Right);
}

TEST(ImageTest, PngRoundTripIsExactAndUpright) {
    PixelBuffer p(2, 1);
    p.pixels = {0x80400000u, 0xFF00FF00u};  // half-transparent red (premultiplied), opaque green
    auto image = Image::fromPixels(p, 2);
    // Decoded at scale 2, the 2 x 1 pixels are 1 x 0.5 points.
    auto decoded = Image::fromData(*image->pngData(), 2);
    ASSERT_TRUE(decoded);
    // Lossless: even the premultiplied half-transparent pixel comes back word for word.
    EXPECT_EQ(decoded->pixels().pixels, p.pixels);
    EXPECT_EQ(decoded->size(), (Size{1, 0.5}));

    // PNG has no orientation tag: the picture is stored turned upright.
    for (const auto& c : kOrientations) {
        auto back = Image::fromData(
            *Image::fromPixels(gridPixels(4))->withOrientation(c.orientation)->pngData());
        ASSERT_TRUE(back);
        // Tolerance 0: PNG is lossless, so the turned pixels must match exactly.
        expectCorners(*back, c, 4, 0);
    }
}

TEST(ImageTest, SizeIsInPointsAndFileNamesCarryTheScale) {
    auto image = Image::fromPixels(gridPixels(2), 2);  // 6 x 4 pixels
    EXPECT_EQ(image->size(), (Size{3, 2}));
    // The Left orientation swaps the sides to 2 x 3 points.
    EXPECT_EQ(image->withOrientation(ImageOrientation::Left)->size(), (Size{2, 3}));
    // At scale 1 each pixel is a point, so the size is 6 x 4.
    EXPECT_EQ(image->withScale(1)->size(), (Size{6, 4}));

    auto dir = std::filesystem::temp_directory_path() /
               ("zv-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(image->writePng((dir / "icon@2x.png").string()));
    ASSERT_TRUE(image->writePng((dir / "icon.png").string()));
    auto at2x = Image::fromFile((dir / "icon@2x.png").string());
    auto at1x = Image::fromFile((dir / "icon.png").string());
    ASSERT_TRUE(at2x && at1x);
    // The @2x suffix sets scale 2 when reading; the plain name reads at scale 1, so the same
    // pixels measure 6 x 4 points.
    EXPECT_EQ(at2x->scale(), 2);
    EXPECT_EQ(at2x->size(), (Size{3, 2}));
    EXPECT_EQ(at1x->size(), (Size{6, 4}));
    std::filesystem::remove_all(dir);
}

TEST(ImageTest, CropResizeAndColourImages) {
    auto image = Image::fromPixels(gridPixels(10), 2);  // 15 x 10 points
    auto crop = image->cropped(Rect(5, 0, 5, 5));       // the B cell
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->size(), (Size{5, 5}));
    EXPECT_EQ(crop->scale(), 2);
    EXPECT_EQ(crop->colorAt(4, 4), B);
    // Cut to the 15 x 10-point image, the rect starting at (14, 9) keeps only 1 x 1.
    EXPECT_EQ(image->cropped(Rect(14, 9, 10, 10))->size(), (Size{1, 1}));  // cut to the image
    // A rect wholly outside the image gives nullptr.
    EXPECT_EQ(image->cropped(Rect(20, 20, 5, 5)), nullptr);

    // The Right orientation makes the 15 x 10-point image 10 x 15 upright; resizing draws it
    // upright into 4 x 6 pixels at scale 1, so the top-left becomes D as in the table.
    auto small = image->withOrientation(ImageOrientation::Right)->resized({4, 6}, 1);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->orientation(), ImageOrientation::Up);
    EXPECT_EQ(small->pixelWidth(), 4);
    EXPECT_EQ(small->pixelHeight(), 6);
    EXPECT_TRUE(near(small->colorAt(0, 0), D, 0.02));
    // A zero width gives nullptr.
    EXPECT_EQ(image->resized({0, 5}), nullptr);

    auto dot = Image::withColor(Color::fromRGB(0x336699, 0.5));
    EXPECT_EQ(dot->size(), (Size{1, 1}));
    // 1/255 allows for the half alpha being stored in 8 bits.
    EXPECT_TRUE(near(dot->colorAt(0, 0), Color::fromRGB(0x336699, 0.5), 1.0 / 255));
}

TEST(ImageTest, CapInsetsAndAnimationFramesAreKept) {
    auto image = Image::withColor(Color::red(), {40, 20});
    auto resizable = image->resizable({15, 25, 15, 25}, ImageResizingMode::Tile);
    EXPECT_EQ(resizable->capInsets(), (EdgeInsets{15, 25, 15, 25}));
    EXPECT_EQ(resizable->resizingMode(), ImageResizingMode::Tile);
    EXPECT_FALSE(image->hasCapInsets());
    // The older form leaves a one-point middle.
    EXPECT_EQ(image->stretchable(25, 15)->capInsets(), (EdgeInsets{15, 25, 4, 14}));
    // Zero caps give no insets.
    EXPECT_EQ(image->stretchable(0, 0)->capInsets(), EdgeInsets{});

    auto frames = std::vector<ImagePtr>{Image::withColor(Color::red(), {2, 3}), nullptr,
                                        Image::withColor(Color::blue(), {2, 3})};
    auto animated = Image::animated(frames, 1.1);
    ASSERT_TRUE(animated);
    // The null frame is dropped, leaving two of three, and the size comes from the frames.
    EXPECT_EQ(animated->images().size(), 2u);
    EXPECT_EQ(animated->duration(), 1.1);
    EXPECT_EQ(animated->size(), (Size{2, 3}));
    // With no frames there is no animated image.
    EXPECT_EQ(Image::animated({}, 1), nullptr);
}

TEST(ImageTest, NamedImagesComeFromTheInstalledProvider) {
    // Clearing the provider first means no other test's provider can answer.
    Image::setNamedImageProvider(nullptr);
    EXPECT_EQ(Image::named("tab_add"), nullptr);
    std::vector<std::string> asked;
    Image::setNamedImageProvider([&](const std::string& name) {
        asked.push_back(name);
        return Image::withColor(Color::gray(), {60, 66.5});
    });
    auto placeholder = Image::named("tab_add");
    ASSERT_TRUE(placeholder);
    // Height 66.5 becomes 67 at scale 1.
    EXPECT_EQ(placeholder->size(), (Size{60, 67}));  // whole pixels at scale 1
    EXPECT_EQ(Image::named(""), nullptr);
    // The empty name gave nullptr without reaching the provider, so only "tab_add" was asked.
    EXPECT_EQ(asked, std::vector<std::string>{"tab_add"});
    // Reset, so later tests start with no provider.
    Image::setNamedImageProvider(nullptr);
}

TEST(ImageTest, NineSlicesKeepCapsAndShrinkThemWhenTooBig) {
    // 30 x 30 image, caps 10: the middle stretches to fill a 100 x 60 rectangle.
    auto slices = nineSlices({30, 30}, {10, 10, 10, 10}, Rect(5, 5, 100, 60));
    ASSERT_EQ(slices.size(), 9u);
    EXPECT_EQ(slices[0].source, Rect(0, 0, 10, 10));
    EXPECT_EQ(slices[0].destination, Rect(5, 5, 10, 10));
    EXPECT_EQ(slices[4].source, Rect(10, 10, 10, 10));
    EXPECT_EQ(slices[4].destination, Rect(15, 15, 80, 40));
    EXPECT_EQ(slices[8].destination, Rect(95, 55, 10, 10));

    // A destination narrower than both caps: caps shrink in proportion, no middle.
    auto narrow = nineSlices({30, 30}, {0, 20, 0, 10}, Rect(0, 0, 15, 30));
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[0].destination, Rect(0, 0, 10, 30));
    EXPECT_EQ(narrow[1].destination, Rect(10, 0, 5, 30));
    EXPECT_EQ(narrow[1].source, Rect(20, 0, 10, 30));
}

TEST(ImageTest, ReducedDecodingTakesTheSmallestEighthLargeEnough) {
    const int cell = 80;  // 240 × 160 stored
    const auto jpeg = *Image::fromPixels(gridPixels(cell))->jpegData(0.9);
    const struct {
        int minWidth, width;
    } cases[] = {{1, 30}, {31, 60}, {100, 120}, {150, 150}, {200, 210}, {211, 240}, {1000, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minWidth);
        auto image = Image::fromDataReduced(jpeg.data(), jpeg.size(),
                                            [&](int w, int) { return w >= c.minWidth; });
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        // The height keeps the 3 : 2 ratio, so a 120-pixel width gives 80.
        EXPECT_EQ(image->pixelHeight(), c.width * 2 / 3);
        // At any reduction a cell is a third of the width, so the corner probes still hit cell
        // centres.
        expectCorners(*image, kOrientations[0], c.width / 3, 0.08);
    }
}

TEST(ImageTest, JpegDropsAlphaKeepingPremultipliedColour) {
    // Half-transparent red is stored premultiplied: it encodes as dark red, and
    // clear as black.
    PixelBuffer p(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) p.pixels[y * 16 + x] = x < 8 ? 0x80800000u : 0u;
    auto decoded = Image::fromData(*Image::fromPixels(p)->jpegData(1));
    ASSERT_TRUE(decoded);
    // 0.03 allows for compression even at quality 1.
    EXPECT_TRUE(near(decoded->colorAt(3, 4), Color::fromRGB(0x800000), 0.03));
    EXPECT_TRUE(near(decoded->colorAt(12, 4), Color::black(), 0.03));
}
