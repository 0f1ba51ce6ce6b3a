/*
 * Checks that a ZVRadarView, once drawn in a test window, builds one rings layer holding two
 * circular rings that take the view's border colour and width. Each ring runs a repeating
 * two-second group that scales it from 1.0 to 1.4 and fades it through eleven keyframes, and the
 * second ring starts one second after the first. The test then moves the manual clock and samples
 * presentation layers part-way through a cycle. It redraws to show that the rings are reused while
 * the size stays and rebuilt when the frame changes, and it checks that colours set before the
 * first draw are kept.
 */
#include "calls/ZVRadarView.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

// The fixture's members are initialised in the order they are declared, so host must come before
// window, which takes host when it is constructed.
class ZVRadarViewTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<zvtest::PlainScreen> host = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{host};

    // The ASSERT only returns from this helper, not from the calling test. runUntilIdle comes
    // first so that layout and drawing have happened before the screenshot is taken.
    void draw() {
        window.runUntilIdle();
        ASSERT_TRUE(ui::testing::screenshot(window.window(), (home.path() / "radar.png").string()));
    }
};

TEST_F(ZVRadarViewTest, TwoPulsingRingsOneSecondApartBuiltOncePerSize) {
    auto radar = std::make_shared<ZVRadarView>();
    // A 202-point square gives each ring a 202 × 202 frame at the origin with a corner radius of
    // 101, which is half the side, so each ring is a full circle.
    radar->setFrame({80, 80, 202, 202});
    host->view()->addSubview(radar);
    draw();
    EXPECT_EQ(radar->borderColor(), gfx::Color::whiteColor());
    EXPECT_EQ(radar->borderWidth(), 1);
    auto rings = radar->ringsLayer();
    ASSERT_TRUE(rings);
    ASSERT_EQ(rings->sublayers().size(), 2u);
    double begins[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& ring = rings->sublayers()[static_cast<std::size_t>(i)];
        EXPECT_EQ(ring->frame(), gfx::Rect(0, 0, 202, 202));
        EXPECT_EQ(ring->borderColor(), gfx::Color::whiteColor());
        EXPECT_EQ(ring->borderWidth(), 1);
        EXPECT_EQ(ring->cornerRadius(), 101);
        auto group =
            std::dynamic_pointer_cast<ui::AnimationGroup>(ring->animationForKey("plulsing"));
        ASSERT_TRUE(group);
        EXPECT_EQ(group->duration(), 2);
        // The repeat count is the largest float the type can hold.
        EXPECT_EQ(group->repeatCount(), std::numeric_limits<float>::max());
        // Backwards fill makes a ring show its first keyframe before its begin time, which is why
        // ring 1 still reads opacity 1.0 below.
        EXPECT_EQ(group->fillMode(), ui::FillMode::Backwards);
        begins[i] = group->beginTime();
        ASSERT_EQ(group->animations().size(), 2u);
        auto scale = std::dynamic_pointer_cast<ui::BasicAnimation>(group->animations()[0]);
        ASSERT_TRUE(scale);
        EXPECT_EQ(scale->keyPath(), "transform.scale");
        EXPECT_EQ(std::get<double>(scale->fromValue()), 1.0);
        EXPECT_EQ(std::get<double>(scale->toValue()), 1.4);
        auto fade = std::dynamic_pointer_cast<ui::KeyframeAnimation>(group->animations()[1]);
        ASSERT_TRUE(fade);
        EXPECT_EQ(fade->keyPath(), "opacity");
        // The fade keyframes pair value 0.7 with key time 0.3, so opacity at cycle fraction f
        // reads 1 − f here.
        ASSERT_EQ(fade->values().size(), 11u);
        EXPECT_EQ(std::get<double>(fade->values()[3]), 0.7);
        EXPECT_EQ(fade->keyTimes()[3], 0.3);
    }
    // The second ring's group begins exactly one second after the first one's.
    EXPECT_DOUBLE_EQ(begins[1] - begins[0], 1.0);
    // Ring 0 half a cycle on, swollen and faded; ring 1 still waits at its start.
    time.advance(1.0);
    // Samples a ring's presentation layer at the current manual media time.
    auto now = [&](int i) {
        return rings->sublayers()[static_cast<std::size_t>(i)]->presentationLayerAt(
            ui::currentMediaTime());
    };
    // After 1.0 s of a 2 s cycle ring 0 is at fraction 0.5, giving opacity 0.5 and a scale near
    // 1.2, the midpoint of 1.0 and 1.4.
    EXPECT_NEAR(now(0)->opacity(), 0.5, 1e-6);
    EXPECT_NEAR(now(0)->transform().a, 1.2, 0.05);
    EXPECT_NEAR(now(1)->opacity(), 1.0, 1e-6);
    // At 2.5 s ring 0 is 0.5 s into its second cycle (fraction 0.25, opacity 0.75), while ring 1
    // has run 1.5 s (fraction 0.75, opacity 0.25).
    time.advance(1.5);  // ring 0 again in its next cycle, half a cycle behind ring 1
    EXPECT_NEAR(now(0)->opacity(), 0.75, 1e-6);
    EXPECT_NEAR(now(1)->opacity(), 0.25, 1e-6);

    // Drawn every frame: the same rings stay; a new size replaces them.
    draw();
    draw();
    // Repeated draws must not stack new rings: the same rings layer remains the view layer's only
    // sublayer.
    EXPECT_EQ(radar->ringsLayer(), rings);
    EXPECT_EQ(radar->layer()->sublayers().size(), 1u);
    radar->setFrame({80, 80, 100, 100});
    draw();
    // A 100-point frame replaces the rings layer, and its rings get radius 50.
    EXPECT_NE(radar->ringsLayer(), rings);
    EXPECT_EQ(radar->layer()->sublayers().size(), 1u);
    EXPECT_EQ(radar->ringsLayer()->sublayers().size(), 2u);
    EXPECT_EQ(radar->ringsLayer()->sublayers()[0]->cornerRadius(), 50);

    // Colours the owner sets are kept.
    auto tinted = std::make_shared<ZVRadarView>();
    tinted->setFrame({0, 0, 50, 50});
    // Colour and width are set before the view is added and drawn, and the second ring must carry
    // them.
    tinted->setBorderColor(gfx::Color::red());
    tinted->setBorderWidth(3);
    host->view()->addSubview(tinted);
    draw();
    EXPECT_EQ(tinted->ringsLayer()->sublayers()[1]->borderColor(), gfx::Color::red());
    EXPECT_EQ(tinted->ringsLayer()->sublayers()[1]->borderWidth(), 3);
}

}  // namespace
