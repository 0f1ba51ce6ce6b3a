/*
 * Checks that rotate360WithDuration installs a spin under the key "360" and that stopAllAnimations
 * clears it, using the fixture's clock. A repeat count of 0 spins until stopped, while a positive
 * count ends after that many turns.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/support/TestEnvironment.h"
#include "ui/UIImageView+Rotate.h"

namespace {

class RotateTest : public zvtest::PlatformTest {};

double rotationAt(const ui::View& view) {
    return std::get<double>(view.layer()->presentationValue("transform.rotation"));
}

TEST_F(RotateTest, ZeroRepeatsSpinsUntilStopped) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 40, 40});
    rotate360WithDuration(*view, 1.0, 0);
    ASSERT_TRUE(view->layer()->animationForKey("360"));
    // At 1 s per turn, 1000.25 s leaves a quarter turn, so the presentation rotation reads π/2.
    time.advance(1000.25);
    EXPECT_TRUE(view->layer()->animationForKey("360")) << "still spinning";
    EXPECT_NEAR(rotationAt(*view), std::numbers::pi / 2, 1e-6);
    stopAllAnimations(*view);
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(RotateTest, CountedTurnsEnd) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 40, 40});
    rotate360WithDuration(*view, 0.5, 2);
    time.advance(1.1);
    // Two 0.5 s turns finish by 1.0 s, and 1.1 leaves a margin.
    EXPECT_FALSE(view->layer()->animationForKey("360"));
}

}  // namespace
