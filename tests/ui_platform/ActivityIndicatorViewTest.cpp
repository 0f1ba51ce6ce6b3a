/*
 * Checks the activity indicator's size for each style, its visibility rules and its stepped spin.
 * spokeTurn reads the presented z rotation of the indicator's first sublayer and gives 0 when that
 * value is not a number. Time comes from the fixture's controllable clock.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/TestEnvironment.h"

using ui::ActivityIndicatorView;

namespace {

class ActivityIndicatorViewTest : public zvtest::PlatformTest {};

double spokeTurn(const ActivityIndicatorView& v) {
    // The spokes are the indicator's own sublayer.
    const auto value = v.layer()->sublayers().front()->presentationValue("transform.rotation.z");
    // Any value that is not a double, such as an unset one, counts as no turn.
    return std::holds_alternative<double>(value) ? std::get<double>(value) : 0;
}

TEST_F(ActivityIndicatorViewTest, HiddenUntilStartedAndTurnsInSteps) {
    ActivityIndicatorView large(ActivityIndicatorView::Style::WhiteLarge);
    EXPECT_EQ(large.frame().size, (gfx::Size{37, 37}));
    EXPECT_TRUE(large.isHidden());
    large.startAnimating();
    EXPECT_TRUE(large.isAnimating());
    EXPECT_FALSE(large.isHidden());
    const double step = 2 * std::numbers::pi / 12;
    // Advancing 0.01 s first puts the reading inside a step rather than on a step boundary.
    time.advance(0.01);
    const double first = spokeTurn(large);
    time.advance(1.0 / 12);
    // One twelfth of a second later the spokes are one step, 2π/12, further on. Taking the
    // remainder by 2π removes any full turn.
    EXPECT_NEAR(std::remainder(spokeTurn(large) - first - step, 2 * std::numbers::pi), 0, 1e-9);
    // It keeps turning.
    time.advance(100);
    EXPECT_TRUE(large.layer()->sublayers().front()->animationForKey(
        ActivityIndicatorView::kSpinAnimationKey));
    large.stopAnimating();
    EXPECT_TRUE(large.isHidden());
    // Stopping hides the large indicator by default and drops every animation on its spokes.
    EXPECT_FALSE(large.layer()->sublayers().front()->hasAnimations());
}

TEST_F(ActivityIndicatorViewTest, StaysVisibleWhenStoppedIfAsked) {
    ActivityIndicatorView gray(ActivityIndicatorView::Style::Gray);
    EXPECT_EQ(gray.frame().size, (gfx::Size{20, 20}));
    gray.setHidesWhenStopped(false);
    EXPECT_FALSE(gray.isHidden());
    gray.startAnimating();
    gray.stopAnimating();
    EXPECT_FALSE(gray.isHidden());
    EXPECT_EQ(gray.color(), gfx::Color::gray());
    gray.setColor(gfx::Color::red());
    EXPECT_EQ(gray.color(), gfx::Color::red());
}

}  // namespace
