/*
 * Tests AffineTransform. Inversion undoes a transform in either order and maps points back, and a
 * singular transform inverts to itself. concat applies its left operand first, while translated()
 * puts the translation before the existing transform. Applying a transform to a rect gives the
 * bounds of the transformed rect.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/Geometry.h"

using namespace gfx;

namespace {
// Compares all six coefficients within 1e-9.
void expectNear(const AffineTransform& a, const AffineTransform& b) {
    EXPECT_NEAR(a.a, b.a, 1e-9);
    EXPECT_NEAR(a.b, b.b, 1e-9);
    EXPECT_NEAR(a.c, b.c, 1e-9);
    EXPECT_NEAR(a.d, b.d, 1e-9);
    EXPECT_NEAR(a.tx, b.tx, 1e-9);
    EXPECT_NEAR(a.ty, b.ty, 1e-9);
}
}  // namespace

TEST(GeometryTest, TransformInversionUndoesTheTransform) {
    const AffineTransform cases[] = {
        AffineTransform::makeTranslation(10, -4),
        AffineTransform::makeScale(0.05, 0.05),
        AffineTransform::makeRotation(std::numbers::pi / 3).translated(5, 7),
        AffineTransform::makeScale(-1, 1).translated(30, 0).rotated(1.2),
        {1, 0.5, 0.25, 2, 3, -8},
    };
    for (const auto& t : cases) {
        expectNear(t.concat(t.inverted()), AffineTransform::identity());
        expectNear(t.inverted().concat(t), AffineTransform::identity());
        Point p{3, -11};
        Point back = t.inverted().apply(t.apply(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    AffineTransform singular = AffineTransform::makeScale(0, 2);
    // Scaling x by 0 leaves nothing to invert, and inverted() returns the transform unchanged.
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(GeometryTest, ConcatAppliesTheLeftTransformFirst) {
    // Scale then move: (1, 1) -> (2, 2) -> (12, 2).
    auto t = AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(10, 0));
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 2}));
    // translated() puts the translation first, as the platform's helpers do.
    EXPECT_EQ(AffineTransform::makeScale(2, 2).translated(10, 0).apply(Point{1, 1}),
              (Point{22, 2}));
    Rect r = AffineTransform::makeRotation(std::numbers::pi / 2).apply(Rect(0, 0, 20, 10));
    EXPECT_NEAR(r.x(), -10, 1e-9);
    EXPECT_NEAR(r.width(), 10, 1e-9);
    // A quarter turn of 20 x 10 gives bounds 10 wide and 20 high, starting at x = -10.
    EXPECT_NEAR(r.height(), 20, 1e-9);
}
