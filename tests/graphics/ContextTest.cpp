/*
 * Tests the drawing Context of a BitmapSurface by drawing into a clear 100 x 60 surface and
 * reading pixels back through near(). Cases cover the save and restore stack, transforms including
 * ones that collapse to nothing, clipping, blend modes and clearing, rounded corners and
 * gradients. They also cover nine-slice and oriented images, text drawing modes, and groups
 * composited once with an alpha. Tests that loop call surface.clear() between passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "tests/graphics/ColorNear.h"

using namespace gfx;

namespace {

using gfxtest::near;

// A fresh 100 x 60 point surface at scale 1; colours read at point coordinates.
class ContextTest : public ::testing::Test {
  protected:
    // At scale 1 each point is one pixel, so the fixture's colour reads land on exact pixels.
    BitmapSurface surface{100, 60, 1};
    Context& c = surface.context();
    Color at(int x, int y) const { return surface.colorAt(x, y); }
};

// 30 x 30 points, nine 10-point cells of distinct colours.
ImagePtr ninePatch(double scale) {
    // Cell i sits at column i % 3 and row i / 3, so row by row the cells are red, green, blue;
    // yellow, cyan, magenta; grey, white, black.
    static const unsigned colours[9] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                        0xFF00FF, 0x808080, 0xFFFFFF, 0x000000};
    return Image::render({30, 30}, scale, false, [](Context& ctx) {
        for (int i = 0; i < 9; ++i) {
            ctx.setFillColor(Color::fromRGB(colours[i]));
            ctx.fillRect(Rect((i % 3) * 10, (i / 3) * 10, 10, 10));
        }
    });
}

}  // namespace

TEST_F(ContextTest, StateIsSavedAndRestored) {
    c.setFillColor(Color::red());
    c.save();
    c.setFillColor(Color::blue());
    c.setAlpha(0.5);
    c.translate(50, 0);
    // The translation puts this square at 50 to 60 in half-alpha blue; restore then brings back
    // red, the identity transform and full alpha for the second square.
    c.fillRect(Rect(0, 0, 10, 10));
    c.restore();
    c.fillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(near(at(5, 5), Color::red()));
    EXPECT_TRUE(near(at(55, 5), Color::blue().withAlpha(0.5)));
    EXPECT_EQ(c.transform(), AffineTransform::identity());
    c.restore();  // one too many: ignored
    c.fillRect(Rect(20, 0, 10, 10));
    EXPECT_TRUE(near(at(25, 5), Color::red()));
}

TEST_F(ContextTest, TransformsAndSingularTransforms) {
    c.save();
    c.translate(10, 10);
    c.scale(2, 2);
    // The scale applies after the translation, so local (5, 5) maps to 2 * 5 + 10 = 20 on the
    // surface.
    EXPECT_EQ(c.transform(), (AffineTransform{2, 0, 0, 2, 10, 10}));
    c.setFillColor(Color::green());
    c.fillRect(Rect(0, 0, 5, 5));  // 10..20 on the surface
    c.restore();
    EXPECT_TRUE(near(at(19, 19), Color::green()));
    EXPECT_TRUE(at(21, 21).isClear());

    // A view scaled to nothing draws nothing, and drawing goes on afterwards.
    c.save();
    c.scale(0, 0);
    c.fillRect(Rect(0, 0, 100, 100));
    c.restore();
    // The zero scale draws nothing, and the later blue square shows the context still works.
    EXPECT_TRUE(at(50, 50).isClear());
    c.setFillColor(Color::blue());
    c.fillRect(Rect(40, 40, 20, 20));
    EXPECT_TRUE(near(at(50, 50), Color::blue()));
}

// A picture on a view turned almost edge-on is shrunk to a sliver in one
// direction, plain or with caps, picture pixels to a point or not: it is
// drawn as nothing, and the surface goes on drawing afterwards.
TEST_F(ContextTest, PicturesShrunkToASliverLeaveTheSurfaceDrawing) {
    const auto plain = Image::withColor(Color::green(), {350, 140}, 2);
    const auto capped = plain->resizable({10, 10, 10, 10});
    for (const auto& picture : {plain, capped}) {
        // Each value is the horizontal scale, so the 100-point-wide picture becomes 0.1 points
        // wide at 1e-3 and far thinner below that.
        for (double sliver : {1e-3, 1e-4, 7.6e-6, 1e-6, 1e-8, 1e-12}) {
            SCOPED_TRACE(sliver);
            surface.clear();
            c.save();
            c.translate(50, 0);
            // The matrix scales x by the sliver and leaves y unchanged.
            c.concat({sliver, 0, 0, 1, 0, 0});
            c.drawImage(*picture, Rect(-50, 0, 100, 60));
            c.restore();
            c.setFillColor(Color::red());
            c.fillRect(Rect(0, 0, 10, 10));
            // The surface must stay drawable and accept the red square after each sliver.
            EXPECT_TRUE(surface.isDrawable());
            EXPECT_TRUE(near(at(5, 5), Color::red()));
        }
    }
}

TEST_F(ContextTest, ClipBlendAndClear) {
    c.save();
    c.clipToRect(Rect(0, 0, 50, 60));
    // The clip is reported in user space, and the full-width fill lands only in the left half.
    EXPECT_EQ(c.clipBoundingBox(), Rect(0, 0, 50, 60));
    c.setFillColor(Color::red());
    c.fillRect(Rect(0, 0, 100, 60));
    c.restore();
    EXPECT_TRUE(near(at(49, 30), Color::red()));
    EXPECT_TRUE(at(51, 30).isClear());

    c.setBlendMode(BlendMode::Copy);
    c.setFillColor(Color::blue().withAlpha(0.5));
    c.fillRect(Rect(0, 0, 10, 10));  // replaces instead of blending over red
    EXPECT_TRUE(near(at(5, 5), Color::blue().withAlpha(0.5)));
    c.setBlendMode(BlendMode::Normal);
    // clearRect leaves the area transparent whatever was there before.
    c.clearRect(Rect(20, 0, 10, 10));
    EXPECT_TRUE(at(25, 5).isClear());
}

TEST_F(ContextTest, RoundedCornersAreRoundedOnlyWhereAsked) {
    c.setFillColor(Color::black());
    // Only the top-left and bottom-right corners are rounded, so the probes near those corners
    // stay clear while the other two corners are filled square.
    c.fillRoundedRect(Rect(0, 0, 40, 40), CornerRadii::corners(TopLeft | BottomRight, 10));
    EXPECT_TRUE(at(1, 1).isClear());
    EXPECT_TRUE(at(38, 38).isClear());
    EXPECT_TRUE(near(at(38, 1), Color::black()));
    EXPECT_TRUE(near(at(1, 38), Color::black()));
    EXPECT_TRUE(near(at(20, 20), Color::black()));
}

TEST_F(ContextTest, GradientsRunFromStartToEndAndExtendAsAsked) {
    std::vector<GradientStop> stops = {{0, Color::red()}, {1, Color::blue()}};
    // The gradient runs from x = 20 to x = 80 and by default does not extend beyond either end;
    // the 0.05 tolerance allows for the colour at pixel centres being part way along.
    c.drawLinearGradient(stops, {20, 0}, {80, 0});
    EXPECT_TRUE(near(at(20, 30), Color::red(), 0.05));
    EXPECT_TRUE(near(at(79, 30), Color::blue(), 0.05));
    EXPECT_TRUE(at(10, 30).isClear());
    EXPECT_TRUE(at(90, 30).isClear());

    BitmapSurface one(100, 10);
    // Extending before the start but not after the end fills x = 5 with red and leaves x = 95
    // clear.
    one.context().drawLinearGradient(stops, {20, 0}, {80, 0}, true, false);
    EXPECT_TRUE(near(one.colorAt(5, 5), Color::red()));
    EXPECT_TRUE(one.colorAt(95, 5).isClear());
}

TEST_F(ContextTest, CapInsetImagesKeepTheirCaps) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        surface.clear();
        // The 10-point caps keep the corners at 10 x 10 and stretch the edges and middle to fill
        // 100 x 60; at scale 2 the same 30-point picture has 60 pixels, so the probes are
        // unchanged.
        c.drawImage(*ninePatch(scale)->resizable({10, 10, 10, 10}), Rect(0, 0, 100, 60));
        struct Probe {
            int x, y;
            unsigned colour;
        };
        for (const Probe& p :
             {Probe{1, 1, 0xFF0000}, Probe{9, 9, 0xFF0000},     // corner stays 10 x 10
              Probe{11, 1, 0x00FF00}, Probe{89, 8, 0x00FF00},   // top edge stretched
              Probe{98, 1, 0x0000FF}, Probe{91, 9, 0x0000FF},   // top-right corner
              Probe{1, 30, 0xFFFF00}, Probe{50, 30, 0x00FFFF},  // left edge, middle
              Probe{98, 30, 0xFF00FF}, Probe{1, 58, 0x808080},  // right edge, bottom-left
              Probe{50, 55, 0xFFFFFF}, Probe{95, 55, 0x000000}}) {
            EXPECT_TRUE(near(at(p.x, p.y), Color::fromRGB(p.colour))) << p.x << "," << p.y;
        }
    }
    // Without caps the same image is simply stretched.
    surface.clear();
    // Stretched to 90 x 60 without caps, each cell becomes 30 x 20, so x = 25 is in the red cell
    // and x = 35 in the green one.
    c.drawImage(*ninePatch(1), Rect(0, 0, 90, 60));
    EXPECT_TRUE(near(at(25, 15), Color::fromRGB(0xFF0000)));
    EXPECT_TRUE(near(at(35, 15), Color::fromRGB(0x00FF00)));
}

TEST_F(ContextTest, ImagesAreDrawnUpright) {
    auto image = ninePatch(1)->withOrientation(ImageOrientation::Right);
    c.drawImage(*image, Point{0, 0});
    // The drawn pixels must match the upright copy, so drawImage applies the orientation.
    auto upright = image->upright();
    for (Point p : {Point{5, 5}, Point{25, 5}, Point{5, 25}, Point{15, 15}})
        EXPECT_TRUE(near(at(int(p.x), int(p.y)), upright->colorAt(int(p.x), int(p.y))))
            << p.x << "," << p.y;
    c.setAlpha(0.5);
    // The context's alpha applies to images as well as fills.
    c.drawImage(*Image::withColor(Color::red(), {10, 10}), Point{50, 0});
    EXPECT_TRUE(near(at(55, 5), Color::red().withAlpha(0.5)));
}

TEST_F(ContextTest, TextModesAndColourOverride) {
    TextLayout text("Zorvel 描边", Font::boldSystemFont(20), {});
    // Clears the surface, runs the drawing, counts pixels whose alpha is above 0.9 and keeps the
    // colour of the last one found.
    auto inkOf = [&](const std::function<void()>& draw) {
        surface.clear();
        draw();
        int ink = 0;
        Color sample = Color::clear();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                if (at(x, y).a > 0.9) {
                    ++ink;
                    sample = at(x, y);
                }
        return std::make_pair(ink, sample);
    };
    auto filled = inkOf([&] { text.draw(c, {2, 2}); });
    EXPECT_GT(filled.first, 50);
    // With no colour set, filled text is black.
    EXPECT_TRUE(near(filled.second.withAlpha(1), Color::black()));

    // The colour passed to drawText overrides the fill colour.
    auto shadow = inkOf([&] { c.drawText(text, {2, 2}, Color::green()); });
    EXPECT_TRUE(near(shadow.second.withAlpha(1), Color::green()));

    c.setTextDrawingMode(TextDrawingMode::Stroke);
    c.setStrokeColor(Color::red());
    c.setLineWidth(1);
    auto stroked = inkOf([&] { text.draw(c, {2, 2}); });
    EXPECT_GT(stroked.first, 0);
    EXPECT_LT(stroked.first, filled.first);  // outlines only
    EXPECT_TRUE(near(stroked.second.withAlpha(1), Color::red()));

    c.setTextDrawingMode(TextDrawingMode::Invisible);
    // Invisible mode lays out the text but leaves no ink.
    EXPECT_EQ(inkOf([&] { text.draw(c, {2, 2}); }).first, 0);
}

TEST_F(ContextTest, GroupsCompositeOnceWithTheirAlpha) {
    c.beginGroup();
    c.setFillColor(Color::red());
    c.fillRect(Rect(0, 0, 20, 20));
    c.fillRect(Rect(10, 0, 20, 20));  // overlap: still one layer of red
    // Both squares are composited as one layer at 0.5, so the overlap at x = 15 is half red; two
    // half-alpha layers would give 1 - 0.5 * 0.5 = 0.75.
    c.endGroup(0.5);
    EXPECT_TRUE(near(at(5, 5), Color::red().withAlpha(0.5)));
    EXPECT_TRUE(near(at(15, 5), Color::red().withAlpha(0.5)));
}

TEST(BitmapSurfaceTest, PointsMapToPixelsAndPngsReadBack) {
    BitmapSurface surface = BitmapSurface::forSize({37.5, 20}, 2);
    // 37.5 x 20 points at scale 2 give 75 x 40 pixels.
    EXPECT_EQ(surface.pixelWidth(), 75);
    EXPECT_EQ(surface.pixelHeight(), 40);
    EXPECT_EQ(surface.size(), (Size{37.5, 20}));
    surface.context().setFillColor(Color::blue());
    surface.context().fillRect(Rect(0, 0, 10, 10));
    // BitmapSurface::colorAt reads pixels here: the 10-point square covers pixels 0 to 19 at scale
    // 2.
    EXPECT_TRUE(near(surface.colorAt(19, 19), Color::blue()));
    EXPECT_TRUE(surface.colorAt(21, 21).isClear());

    auto path = std::filesystem::temp_directory_path() / "zv-surface-test.png";
    ASSERT_TRUE(surface.writePng(path.string()));
    auto back = Image::fromFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    // The PNG read back holds exactly the same pixel words as the surface.
    EXPECT_EQ(back->pixels().pixels, surface.makeImage()->pixels().pixels);
    // A path that cannot be written gives false instead of throwing.
    EXPECT_FALSE(surface.writePng("/nonexistent-dir/x.png"));
}
