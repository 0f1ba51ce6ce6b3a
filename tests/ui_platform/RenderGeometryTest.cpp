/*
 * Checks three pure render helpers directly, with no window: where contentRect places content for
 * each ContentMode, which part of a path trimPath keeps, and how gaussianBlur changes pixels.
 * Small helpers read a path's start and end points and pack ARGB pixels for the blur checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/ui/render/Blur.h"
#include "platform/ui/render/ContentGeometry.h"
#include "platform/ui/render/PathTrim.h"

using gfx::Path;
using gfx::Point;
using gfx::Rect;
using ui::ContentMode;

namespace {

TEST(RenderGeometryTest, ContentModesPlaceContent) {
    const Rect bounds{10, 20, 100, 50};
    const gfx::Size image{20, 10};
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    // Worked example for Center: x = 10 + (100 − 20) / 2 = 50 and y = 20 + (50 − 10) / 2 = 40.
    // Aspect fit fills the bounds exactly, because 20 × 10 and 100 × 50 have the same 2 : 1 ratio.
    const Case cases[] = {
        {ContentMode::ScaleToFill, bounds},
        {ContentMode::Redraw, bounds},
        {ContentMode::ScaleAspectFit, {10, 20, 100, 50}},
        {ContentMode::Center, {50, 40, 20, 10}},
        {ContentMode::Top, {50, 20, 20, 10}},
        {ContentMode::Bottom, {50, 60, 20, 10}},
        {ContentMode::Left, {10, 40, 20, 10}},
        {ContentMode::Right, {90, 40, 20, 10}},
        {ContentMode::TopLeft, {10, 20, 20, 10}},
        {ContentMode::TopRight, {90, 20, 20, 10}},
        {ContentMode::BottomLeft, {10, 60, 20, 10}},
        {ContentMode::BottomRight, {90, 60, 20, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::contentRect(c.mode, image, bounds), c.expected) << static_cast<int>(c.mode);

    // A square picture in a wide box: fit leaves bars, fill overflows.
    EXPECT_EQ(ui::contentRect(ContentMode::ScaleAspectFit, {10, 10}, bounds),
              (Rect{35, 20, 50, 50}));
    // Fit scales the 10 × 10 square by 5 to 50 × 50 at x = 10 + 25 = 35; fill scales it by 10 to
    // 100 × 100 at y = 20 + (50 − 100) / 2 = −5.
    EXPECT_EQ(ui::contentRect(ContentMode::ScaleAspectFill, {10, 10}, bounds),
              (Rect{10, -5, 100, 100}));
    // Nothing to place: the bounds.
    EXPECT_EQ(ui::contentRect(ContentMode::Center, {0, 0}, bounds), bounds);
}

Point endOf(const Path& p) {
    return p.currentPoint();
}
Point startOf(const Path& p) {
    // The first element of a path is its move, so p[0] is where the path starts.
    return p.elements().front().p[0];
}

void expectNear(Point a, Point b) {
    // Points only have to agree within 0.6.
    EXPECT_NEAR(a.x, b.x, 0.6);
    EXPECT_NEAR(a.y, b.y, 0.6);
}

TEST(RenderGeometryTest, TrimmedPathsKeepTheStrokedStretch) {
    Path line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    line.moveTo({0, 10});
    line.lineTo({100, 10});  // 200 long in two pieces

    auto middle = ui::trimPath(line, 0.25, 0.75);
    // 0.25 of 200 is 50 along the first piece.
    expectNear(startOf(middle), {50, 0});
    // 0.75 of 200 is 150, which is 50 along the second piece.
    expectNear(endOf(middle), {50, 10});
    // The kept stretch crosses the gap between the pieces, so it keeps both moves.
    EXPECT_EQ(std::count_if(middle.elements().begin(), middle.elements().end(),
                            [](const auto& e) { return e.op == Path::Op::Move; }),
              2);

    // A zero-length range keeps nothing.
    EXPECT_TRUE(ui::trimPath(line, 0.6, 0.6).empty());
    // A start past the end also keeps nothing.
    EXPECT_TRUE(ui::trimPath(line, 0.8, 0.2).empty());
    // A start below 0 counts as 0, and 0.1 of 200 ends 20 along.
    expectNear(endOf(ui::trimPath(line, -1, 0.1)), {20, 0});

    // Half of a circle drawn clockwise from the right ends at the left.
    Path circle;
    // Radius 20 around (50, 50), starting at angle 0, so the arc begins at (70, 50).
    circle.addArc({50, 50}, 20, 0, 2 * std::numbers::pi, true);
    auto half = ui::trimPath(circle, 0, 0.5);
    expectNear(startOf(half), {70, 50});
    expectNear(endOf(half), {30, 50});
    // A quarter turn clockwise from the right reaches the bottom because y grows downward.
    expectNear(endOf(ui::trimPath(circle, 0, 0.25)), {50, 70});  // y grows downwards

    // A whole closed square stays closed; a part of it does not.
    auto square = Path::rect({0, 0, 10, 10});
    auto whole = ui::trimPath(square, 0, 1);
    EXPECT_EQ(whole.elements().back().op, Path::Op::Close);
    EXPECT_NE(ui::trimPath(square, 0, 0.5).elements().back().op, Path::Op::Close);
}

std::uint32_t pixel(int a, int r, int g, int b) {
    // Packs alpha, red, green and blue into one 32-bit word, alpha in the top byte.
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

TEST(RenderGeometryTest, BlurSpreadsAndKeepsFlatColour) {
    // A flat colour stays exactly itself, edges included.
    gfx::PixelBuffer flat(9, 7);
    for (auto& p : flat.pixels) p = pixel(255, 200, 100, 50);
    ui::gaussianBlur(flat, 3);
    // A uniform buffer blurs to itself, so the edges are handled without darkening.
    for (auto p : flat.pixels) ASSERT_EQ(p, pixel(255, 200, 100, 50));

    // A bright dot spreads evenly around itself and keeps its light.
    gfx::PixelBuffer dot(21, 21);
    // Index 10 × 21 + 10 is the centre of the 21 × 21 buffer.
    dot.pixels[10 * 21 + 10] = pixel(255, 255, 255, 255);
    ui::gaussianBlur(dot, 2);
    // Alpha is the top byte of each pixel.
    auto alpha = [&](int x, int y) { return dot.pixels[y * 21 + x] >> 24; };
    EXPECT_LT(alpha(10, 10), 255u);
    EXPECT_GT(alpha(10, 10), alpha(12, 10));
    EXPECT_GT(alpha(12, 10), 0u);
    EXPECT_EQ(alpha(12, 10), alpha(8, 10));
    EXPECT_EQ(alpha(10, 12), alpha(10, 8));
    // The corner is too far from the dot for radius 2 to reach.
    EXPECT_EQ(alpha(0, 0), 0u);
    unsigned total = 0;
    for (auto p : dot.pixels) total += p >> 24;
    // The light spreads out but its total stays near the dot's 255.
    EXPECT_NEAR(total, 255, 40);

    // No radius, no change.
    gfx::PixelBuffer untouched = dot;
    ui::gaussianBlur(untouched, 0);
    EXPECT_EQ(untouched.pixels, dot.pixels);
}

}  // namespace
