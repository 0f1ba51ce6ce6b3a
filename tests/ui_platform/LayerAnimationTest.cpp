/*
 * Tests Layer animations on the test clock. Basic, keyframe and group animations are added under a
 * key, and presentationValueAt is sampled at offsets from the fixture's start time. Model values
 * must not change, and finished animations must leave the layer. The timing tests cover repeat
 * counts, autoreverse, fill modes, begin times, key times and timing curves, plus sub key paths of
 * transform and position along a path. As the clock advances, delegates and onStop must hear start
 * and stop; removal or replacement under the same key reports finished as false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "tests/support/TestEnvironment.h"

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using ui::BasicAnimation;
using ui::KeyframeAnimation;
using ui::Layer;

namespace layer_animation_test {

class LayerAnimationTest : public zvtest::PlatformTest {
  protected:
    // Captured when the fixture is built. Animations are added before the clock moves, so an
    // offset of 0 is an animation's start.
    double t0 = time.now();

    double opacityAt(const Layer& layer, double dt) {
        // std::get throws std::bad_variant_access if the presented opacity is not held as a
        // double.
        return std::get<double>(layer.presentationValueAt("opacity", t0 + dt));
    }
};

std::shared_ptr<BasicAnimation> basic(const std::string& keyPath, ui::AnimationValue from,
                                      ui::AnimationValue to, double duration) {
    auto a = BasicAnimation::animationWithKeyPath(keyPath);
    a->setFromValue(std::move(from));
    a->setToValue(std::move(to));
    a->setDuration(duration);
    return a;
}

std::shared_ptr<BasicAnimation> fade(double from, double to, double duration) {
    return basic("opacity", from, to, duration);
}

// Remembers what the delegate heard.
struct Recorder : ui::AnimationDelegate {
    std::vector<std::string> events;
    void animationDidStart(ui::Animation&) override { events.push_back("start"); }
    void animationDidStop(ui::Animation&, bool finished) override {
        events.push_back(finished ? "stop:finished" : "stop:removed");
    }
};

TEST_F(LayerAnimationTest, BasicAnimationPresentsInterpolatedValuesThenTheModel) {
    auto layer = Layer::layer();
    layer->setOpacity(0.25);  // the model value
    layer->addAnimation(fade(0, 1, 2), "fade");
    // Fading 0 → 1 over 2 s gives 0.25 at 0.5 s and 0.75 at 1.5 s.
    EXPECT_NEAR(opacityAt(*layer, 0), 0, 1e-5);
    EXPECT_NEAR(opacityAt(*layer, 0.5), 0.25, 1e-5);
    EXPECT_NEAR(opacityAt(*layer, 1.5), 0.75, 1e-5);
    // After the end (fill mode removed) the model shows.
    EXPECT_NEAR(opacityAt(*layer, 2.5), 0.25, 1e-5);
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.25);
    // Once the clock passes the 2 s duration, the finished animation is removed from the layer.
    time.advance(2);
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(LayerAnimationTest, FromOnlyAndToOnlyUseTheModelAndUnderlyingValues) {
    auto layer = Layer::layer();
    layer->setOpacity(0.5);
    auto toOnly = BasicAnimation::animationWithKeyPath("opacity");
    toOnly->setToValue(1.0);
    toOnly->setDuration(1);
    layer->addAnimation(toOnly, "to");
    // With only a to value, the model 0.5 is the start: halfway to 1 is 0.75.
    EXPECT_NEAR(opacityAt(*layer, 0.5), 0.75, 1e-5);
    layer->removeAllAnimations();
    auto fromOnly = BasicAnimation::animationWithKeyPath("opacity");
    fromOnly->setFromValue(0.0);
    fromOnly->setDuration(1);
    layer->addAnimation(fromOnly, "from");
    // With only a from value, the model 0.5 is the end: halfway from 0 is 0.25.
    EXPECT_NEAR(opacityAt(*layer, 0.5), 0.25, 1e-5);
    auto by = BasicAnimation::animationWithKeyPath("position.x");
    by->setByValue(100.0);
    by->setDuration(1);
    layer->setPosition({10, 0});
    layer->addAnimation(by, "by");
    // A by value is added to the model x: 10 + 100 at half is 10 + 50 = 60.
    EXPECT_NEAR(std::get<double>(layer->presentationValueAt("position.x", t0 + 0.5)), 60, 1e-4);
}

TEST_F(LayerAnimationTest, RepeatAutoreverseAndFillModes) {
    struct Case {
        const char* name;
        double repeat;
        bool autoreverse;
        ui::FillMode fill;
        bool removedOnCompletion;
        double begin;                                    // relative to now
        std::vector<std::pair<double, double>> samples;  // time → opacity (model 0.9)
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Model opacity is 0.9 and each cycle fades 0 → 1 in 1 s. Repeat 2 at 1.25 s is 0.25 into
    // cycle two. Autoreverse runs back from 1 s, giving 0.5 at 1.5 s and 0.1 at 1.9 s. Repeat 1.5
    // ends at 0.5 and holds it forwards. Forever with autoreverse has a 2 s period: at 100.25 s it
    // is 0.25 forward, and at 101.25 s it is 0.25 into the reverse, giving 0.75. Removed on
    // completion shows the model. A backwards fill before the begin time shows the from value, 0.
    const Case cases[] = {
        {"one cycle", 0, false, ui::FillMode::Removed, true, 0, {{0.5, 0.5}, {1.2, 0.9}}},
        {"repeat twice",
         2,
         false,
         ui::FillMode::Removed,
         true,
         0,
         {{0.25, 0.25}, {1.25, 0.25}, {1.75, 0.75}, {2.1, 0.9}}},
        {"autoreverse",
         0,
         true,
         ui::FillMode::Removed,
         true,
         0,
         {{0.5, 0.5}, {1.0, 1.0}, {1.5, 0.5}, {1.9, 0.1}, {2.1, 0.9}}},
        {"half a cycle more",
         1.5,
         false,
         ui::FillMode::Forwards,
         false,
         0,
         {{1.25, 0.25}, {1.5, 0.5}, {9, 0.5}}},
        {"forever", inf, true, ui::FillMode::Removed, true, 0, {{100.25, 0.25}, {101.25, 0.75}}},
        {"forwards kept", 0, false, ui::FillMode::Forwards, false, 0, {{5, 1.0}}},
        {"forwards but removed", 0, false, ui::FillMode::Forwards, true, 0, {{5, 0.9}}},
        {"begins later", 0, false, ui::FillMode::Removed, true, 1, {{0.5, 0.9}, {1.5, 0.5}}},
        {"begins later backwards", 0, false, ui::FillMode::Backwards, true, 1, {{0.5, 0.0}}},
    };
    for (const auto& c : cases) {
        auto layer = Layer::layer();
        layer->setOpacity(0.9);
        auto a = fade(0, 1, 1);
        a->setRepeatCount(c.repeat);
        a->setAutoreverses(c.autoreverse);
        a->setFillMode(c.fill);
        a->setRemovedOnCompletion(c.removedOnCompletion);
        // A begin time is set only for the delayed cases; the rest start at the current time.
        if (c.begin > 0) a->setBeginTime(ui::currentMediaTime() + c.begin);
        layer->addAnimation(a, "a");
        for (auto [at, expected] : c.samples)
            EXPECT_NEAR(opacityAt(*layer, at), expected, 1e-5) << c.name << " at " << at;
    }
}

TEST_F(LayerAnimationTest, KeyframesHonourKeyTimesTimingAndModes) {
    auto layer = Layer::layer();
    auto a = KeyframeAnimation::animationWithKeyPath("opacity");
    a->setValues({0.0, 1.0, 0.5});
    a->setKeyTimes({0, 0.2, 1});
    a->setDuration(10);
    layer->addAnimation(a, "k");
    // Key times 0, 0.2 and 1 over 10 s put the first segment (0 → 1) in 0–2 s, so 1 s is 0.5. The
    // second segment (1 → 0.5) runs 2–10 s, so 6 s is its midpoint, 0.75.
    EXPECT_NEAR(opacityAt(*layer, 1), 0.5, 1e-5);  // half of the first segment
    EXPECT_NEAR(opacityAt(*layer, 2), 1.0, 1e-5);
    EXPECT_NEAR(opacityAt(*layer, 6), 0.75, 1e-5);  // half of the second

    // Without key times the values are spread evenly; discrete holds each.
    auto d = KeyframeAnimation::animationWithKeyPath("opacity");
    d->setValues({0.0, 0.4, 0.8});
    d->setDuration(3);
    d->setCalculationMode(ui::CalculationMode::Discrete);
    auto layer2 = Layer::layer();
    layer2->addAnimation(d, "d");
    // In discrete mode each value is held with no blending between values.
    EXPECT_NEAR(opacityAt(*layer2, 0.5), 0.0, 1e-5);
    EXPECT_NEAR(opacityAt(*layer2, 1.6), 0.4, 1e-5);

    // Per-segment timing: ease-in lags behind linear in its first half.
    auto e = KeyframeAnimation::animationWithKeyPath("opacity");
    e->setValues({0.0, 1.0});
    e->setDuration(1);
    e->setTimingFunctions({ui::TimingFunction(ui::TimingFunction::Name::EaseIn)});
    auto layer3 = Layer::layer();
    layer3->addAnimation(e, "e");
    // Linear would give 0.3 here; the ease-in curve is below it.
    EXPECT_LT(opacityAt(*layer3, 0.3), 0.3);
}

TEST_F(LayerAnimationTest, TransformSubKeyPathsAndPositionAlongAPath) {
    auto layer = Layer::layer();
    layer->setTransform(AffineTransform::makeScale(2, 2));
    auto spin = basic("transform.rotation.z", 0.0, std::numbers::pi, 1);
    layer->addAnimation(spin, "spin");
    // Model scale 2 times a rotation of π/2 at half time gives a = 2cos = 0, b = 2sin = 2 and c =
    // −2sin = −2.
    auto shown = std::get<AffineTransform>(layer->presentationValueAt("transform", t0 + 0.5));
    // A quarter turn with the model's scale kept.
    EXPECT_NEAR(shown.a, 0, 1e-5);
    EXPECT_NEAR(shown.b, 2, 1e-5);
    EXPECT_NEAR(shown.c, -2, 1e-5);

    auto scale = basic("transform.scale", 1.0, 3.0, 1);
    auto layer2 = Layer::layer();
    layer2->addAnimation(scale, "s");
    auto s = std::get<AffineTransform>(layer2->presentationValueAt("transform", t0 + 0.5));
    // Scaling 1 → 3 is 2 at half time, on both axes.
    EXPECT_NEAR(s.a, 2, 1e-5);
    EXPECT_NEAR(s.d, 2, 1e-5);

    auto along = KeyframeAnimation::animationWithKeyPath("position");
    gfx::Path path;
    path.moveTo({0, 0});
    path.lineTo({100, 0});
    path.lineTo({100, 100});
    along->setPath(path);
    along->setDuration(2);
    auto layer3 = Layer::layer();
    layer3->addAnimation(along, "p");
    // The path is 200 long over 2 s. At 1.5 s, 150 of it is covered, which is 100 along the first
    // leg plus 50 down the second, giving (100, 50).
    auto p = std::get<Point>(layer3->presentationValueAt("position", t0 + 1.5));
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
}

TEST_F(LayerAnimationTest, ShapeStrokeEndAndBoundsAnimate) {
    auto shape = ui::ShapeLayer::layer();
    auto draw = basic("strokeEnd", 0.0, 1.0, 4);
    shape->addAnimation(draw, "draw");
    // The presentation layer keeps the ShapeLayer type. strokeEnd 0 → 1 over 4 s is 0.25 at 1 s,
    // while the model stays at 1.
    auto shown = std::dynamic_pointer_cast<ui::ShapeLayer>(shape->presentationLayerAt(t0 + 1));
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->strokeEnd(), 0.25, 1e-5);
    EXPECT_DOUBLE_EQ(shape->strokeEnd(), 1);

    auto layer = Layer::layer();
    layer->setBounds({0, 0, 10, 10});
    auto grow = basic("bounds", Rect{0, 0, 10, 10}, Rect{0, 0, 30, 50}, 1);
    layer->addAnimation(grow, "grow");
    const auto r = std::get<Rect>(layer->presentationValueAt("bounds", t0 + 0.5));
    // Bounds from 10 × 10 to 30 × 50 are 20 × 30 at half time.
    EXPECT_NEAR(r.width(), 20, 1e-4);
    EXPECT_NEAR(r.height(), 30, 1e-4);
}

TEST_F(LayerAnimationTest, DelegateHearsStartAndStopOnTheClock) {
    auto layer = Layer::layer();
    auto rec = std::make_shared<Recorder>();
    auto a = fade(0, 1, 1);
    a->setDelegate(rec);
    a->setBeginTime(ui::currentMediaTime() + 0.5);
    layer->addAnimation(a, "a");
    EXPECT_TRUE(rec->events.empty());
    // The clock totals 0.4 s, then 0.6, 1.4 and 1.5 s. Start is heard only after the 0.5 s begin
    // time, and stop only at 0.5 + 1 = 1.5 s.
    time.advance(0.4);
    EXPECT_TRUE(rec->events.empty());
    time.advance(0.2);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"start"}));
    time.advance(0.8);  // 1.4 s: still running until 1.5 s
    EXPECT_EQ(rec->events, (std::vector<std::string>{"start"}));
    time.advance(0.1);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"start", "stop:finished"}));
    EXPECT_EQ(layer->animationForKey("a"), nullptr);
}

TEST_F(LayerAnimationTest, RemovingOrReplacingStopsWithFinishedFalse) {
    auto layer = Layer::layer();
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    auto a = fade(0, 1, 1);
    a->setDelegate(first);
    layer->addAnimation(a, "fade");
    // Lets the start callback be delivered before the replacement.
    time.runUntilIdle();
    // The same key replaces the running animation.
    auto b = fade(1, 0, 1);
    b->setDelegate(second);
    layer->addAnimation(b, "fade");
    time.runUntilIdle();
    EXPECT_EQ(first->events, (std::vector<std::string>{"start", "stop:removed"}));
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"fade"}));
    // Removal reports finished as false even though the 2 s advanced afterwards would have covered
    // the full duration.
    layer->removeAnimationForKey("fade");
    time.advance(2);
    EXPECT_EQ(second->events, (std::vector<std::string>{"start", "stop:removed"}));
    EXPECT_FALSE(layer->hasAnimations());

    // An endless animation only ever stops by removal.
    bool stopped = false, finished = true;
    auto forever = fade(0, 1, 1);
    forever->setRepeatCount(std::numeric_limits<double>::infinity());
    // Captures the local flags by reference; the comma operator sets both.
    forever->onStop = [&](bool f) { stopped = true, finished = f; };
    layer->addAnimation(forever, "forever");
    // With infinite repeats, even 1000 s never finishes the animation.
    time.advance(1000);
    EXPECT_FALSE(stopped);
    layer->removeAllAnimations();
    time.runUntilIdle();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finished);
}

TEST_F(LayerAnimationTest, AddingCopiesTheAnimation) {
    auto layer = Layer::layer();
    auto a = fade(0, 1, 1);
    layer->addAnimation(a, "a");
    a->setToValue(0.0);  // no effect on the added copy
    a->setDuration(100);
    EXPECT_NEAR(opacityAt(*layer, 0.5), 0.5, 1e-5);
    // The layer holds its own copy, so later edits to a are not seen, and animationForKey returns
    // a different object.
    EXPECT_NE(layer->animationForKey("a"), a);
}

TEST_F(LayerAnimationTest, GroupMembersRunOnTheGroupClock) {
    auto layer = Layer::layer();
    auto group = ui::AnimationGroup::animation();
    auto x = basic("position.x", 0.0, 100.0, 1);
    auto o = fade(1, 0, 2);
    group->setAnimations({x, o});
    group->setDuration(2);
    layer->addAnimation(group, "g");
    // The 1 s x animation inside the 2 s group is at 50 by 0.5 s. The 2 s fade 1 → 0 is at 0.5 by
    // 1 s.
    EXPECT_NEAR(std::get<double>(layer->presentationValueAt("position.x", t0 + 0.5)), 50, 1e-4);
    EXPECT_NEAR(opacityAt(*layer, 1), 0.5, 1e-5);

    // A repeating group repeats its members; one without a duration takes the group's.
    auto looped = Layer::layer();
    auto again = ui::AnimationGroup::animation();
    auto grow = ui::BasicAnimation::animationWithKeyPath("position.x");
    grow->setFromValue(0.0);
    grow->setToValue(100.0);
    again->setAnimations({grow});
    again->setDuration(2);
    again->setRepeatCount(3);
    looped->addAnimation(again, "g");
    // The member takes the group's 2 s, repeated 3 times. That gives 25 at 0.5 s and 75 at 1.5 s.
    // At 2.5 s it is 0.5 into cycle two, so 25, and at 5 s it is 1 s into cycle three, so 50.
    for (auto [at, x] : {std::pair{0.5, 25.0}, {1.5, 75.0}, {2.5, 25.0}, {5.0, 50.0}})
        EXPECT_NEAR(std::get<double>(looped->presentationValueAt("position.x", t0 + at)), x, 1e-4)
            << at;
}

TEST_F(LayerAnimationTest, TimingFunctionsKeepTheirEnds) {
    using N = ui::TimingFunction::Name;
    // Every named curve must map 0 to 0 and 1 to 1.
    for (auto name : {N::Linear, N::EaseIn, N::EaseOut, N::EaseInEaseOut, N::Default}) {
        ui::TimingFunction f(name);
        EXPECT_DOUBLE_EQ(f.evaluate(0), 0);
        EXPECT_DOUBLE_EQ(f.evaluate(1), 1);
    }
    EXPECT_NEAR(ui::TimingFunction(N::EaseInEaseOut).evaluate(0.5), 0.5, 1e-6);
    // Ease-out runs ahead of linear early on.
    EXPECT_GT(ui::TimingFunction(N::EaseOut).evaluate(0.3), 0.3);
    // A loose spring overshoots before it settles.
    auto spring = ui::TimingFunction::spring(0.3, 0);
    double peak = 0;
    // Samples the spring at 101 evenly spaced points from 0 to 1 to find its highest value.
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, spring.evaluate(i / 100.0));
    EXPECT_GT(peak, 1.05);
    EXPECT_NEAR(spring.evaluate(0.999), 1, 0.01);
}

}  // namespace layer_animation_test
