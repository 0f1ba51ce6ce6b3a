/*
 * Tests for gfx::Path geometry that check rounded rectangles, arcs under both fill rules, and
 * transformed paths through bounds(), contains() and currentPoint().
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/Path.h"

using namespace gfx;

TEST(PathTest, RoundedRectCornersAndContainment) {
    // Only the top-right corner is rounded, with radius 10 and centre (30,10). The point (39,1) is
    // about 12.7 from that centre, so it is outside, while (35,5) is about 7.1 away and stays
    // inside.
    Path p = Path::roundedRect(Rect(0, 0, 40, 20), CornerRadii::corners(TopRight, 10));
    EXPECT_EQ(p.bounds(), Rect(0, 0, 40, 20));
    EXPECT_TRUE(p.contains({1, 1}));    // square corner
    EXPECT_FALSE(p.contains({39, 1}));  // rounded corner
    EXPECT_TRUE(p.contains({35, 5}));
    EXPECT_FALSE(p.contains({41, 10}));
    // Radii larger than half the shorter side are cut to it: a capsule.
    Path capsule = Path::roundedRect(Rect(0, 0, 40, 20), 100);
    // The radius is cut to 10, so the top-left corner centre is (10,10). The point (1,1) is about
    // 12.7 from it and falls outside, while (1,10) is only 9 away.
    EXPECT_FALSE(capsule.contains({1, 1}));
    EXPECT_TRUE(capsule.contains({1, 10}));
}

TEST(PathTest, ArcsAndFillRules) {
    Path ring;
    ring.addArc({50, 50}, 40, 0, 2 * std::numbers::pi, true);
    ring.closePath();
    ring.addArc({50, 50}, 20, 0, 2 * std::numbers::pi, true);
    ring.closePath();
    // Both circles run clockwise, so the centre has winding number 2 and is filled under Winding.
    // EvenOdd counts two crossings there and leaves it empty, while (50,15) lies 35 from the
    // centre, between the radii, and is filled either way.
    EXPECT_TRUE(ring.contains({50, 50}, FillRule::Winding));
    EXPECT_FALSE(ring.contains({50, 50}, FillRule::EvenOdd));
    EXPECT_TRUE(ring.contains({50, 15}, FillRule::EvenOdd));

    // A quarter arc from the right to the bottom on screen (clockwise).
    Path quarter;
    quarter.addArc({0, 0}, 10, 0, std::numbers::pi / 2, true);
    // The arc goes from (10,0) to (0,10), a 10 by 10 box. Since y grows downward this is clockwise
    // on screen.
    Rect b = quarter.bounds();
    EXPECT_NEAR(b.width(), 10, 1e-9);
    EXPECT_NEAR(b.height(), 10, 1e-9);
    EXPECT_NEAR(quarter.currentPoint().y, 10, 1e-9);
    Path other;
    // This sweep takes the other three quarters and passes (-10,0), so the width runs from -10 to
    // 10.
    other.addArc({0, 0}, 10, 0, std::numbers::pi / 2, false);  // the long way round
    EXPECT_NEAR(other.bounds().width(), 20, 1e-9);
}

TEST(PathTest, TransformedPathMovesItsPoints) {
    Path p = Path::rect(Rect(0, 0, 10, 10));
    Path moved = p.transformed(
        AffineTransform::makeScale(2, 1).concat(AffineTransform::makeTranslation(5, 5)));
    // The expected rect (5,5,20,10) is what scaling the 10 by 10 square by (2,1) and then moving
    // it by (5,5) gives.
    EXPECT_EQ(moved.bounds(), Rect(5, 5, 20, 10));
    Path circle =
        Path::ellipse(Rect(0, 0, 10, 10)).transformed(AffineTransform::makeTranslation(10, 0));
    EXPECT_TRUE(circle.contains({15, 5}));
    // The moved circle has centre (15,5) and radius 5. The point (10.5,0.5) lies in its bounding
    // box but outside the curve.
    EXPECT_FALSE(circle.contains({10.5, 0.5}));
}
