/*
 * Tests block-based view animation against the test clock. Inside animate, model values take their
 * final values at once. The layer's presentationValueAt gives the in-between value at any absolute
 * time. Completions fire only as the clock moves past the end or when animations are removed.
 * record() appends each completion's finished flag, so tests can check both the order and the
 * count of calls.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewKeyframeAnimation.h"
#include "tests/support/TestEnvironment.h"

using gfx::Rect;
using ui::AnimationOptions;
using ui::View;

namespace {

class ViewAnimationTest : public zvtest::PlatformTest {
  protected:
    // setAnimationsEnabled is global, so restoring true here stops a test that disables animations
    // from affecting the tests after it.
    ~ViewAnimationTest() override { View::setAnimationsEnabled(true); }
    // presentationValueAt takes absolute clock times, so the tests add offsets to this start time.
    double t0 = time.now();
    std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 100, 100});
    std::vector<bool> completions;
    View::Completion record() {
        return [this](bool finished) { completions.push_back(finished); };
    }
};

TEST_F(ViewAnimationTest, FinalValuesAtOnceCompletionWhenTheClockPassesTheEnd) {
    View::animate(
        0.3,
        [&] {
            view->setAlpha(0);
            view->setFrame({50, 60, 10, 20});
        },
        record());
    EXPECT_DOUBLE_EQ(view->alpha(), 0);
    EXPECT_EQ(view->frame(), (Rect{50, 60, 10, 20}));
    // The eye sees the way there.
    const double mid = std::get<double>(view->layer()->presentationValueAt("opacity", t0 + 0.15));
    EXPECT_GT(mid, 0.1);
    EXPECT_LT(mid, 0.9);
    time.advance(0.29);
    EXPECT_TRUE(completions.empty());
    // 0.29 s is before the 0.3 s end and 0.31 s is past it. Only then does the completion fire,
    // with true, and the layer drop its animation.
    time.advance(0.02);
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(ViewAnimationTest, DelayPushesTheEndAndKeepsTheOldLookMeanwhile) {
    // The arguments are a 0.2 s duration after a 0.5 s delay, so it runs from 0.5 to 0.7. At 0.3
    // it is still in the delay and shows opacity 1. At 0.6 it is halfway on the linear curve, so 1
    // to 0 gives 0.5. The advances of 0.6 and then 0.15 pass 0.7 only on the second step.
    View::animate(
        0.2, 0.5, AnimationOptions::CurveLinear, [&] { view->setAlpha(0); }, record());
    EXPECT_DOUBLE_EQ(view->alpha(), 0);
    EXPECT_DOUBLE_EQ(std::get<double>(view->layer()->presentationValueAt("opacity", t0 + 0.3)), 1);
    EXPECT_NEAR(std::get<double>(view->layer()->presentationValueAt("opacity", t0 + 0.6)), 0.5,
                1e-5);
    time.advance(0.6);
    EXPECT_TRUE(completions.empty());
    time.advance(0.15);
    EXPECT_EQ(completions, (std::vector<bool>{true}));
}

TEST_F(ViewAnimationTest, RemovingTheAnimationsCompletesWithFinishedFalse) {
    View::animate(
        1,
        [&] {
            view->setCenter({300, 300});
        },
        record());
    time.advance(0.5);
    // Removal halfway through reports finished false. runUntilIdle lets any queued completion run
    // before the check.
    view->layer()->removeAllAnimations();
    time.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{false}));
    time.advance(2);
    EXPECT_EQ(completions.size(), 1u);  // not a second time at the end
}

TEST_F(ViewAnimationTest, PartlyRemovedGroupEndsOnTimeButUnfinished) {
    auto other = std::make_shared<View>(Rect{0, 0, 10, 10});
    View::animate(
        1,
        [&] {
            view->setAlpha(0.5);
            other->setAlpha(0.5);
        },
        record());
    // Only other's part is removed, yet the group still waits for its full second. It then reports
    // false because not every part ran to its end.
    other->layer()->removeAllAnimations();
    time.advance(0.5);
    EXPECT_TRUE(completions.empty());
    time.advance(0.6);
    EXPECT_EQ(completions, (std::vector<bool>{false}));
}

TEST_F(ViewAnimationTest, ChainedStagesRunInOrder) {
    // Each stage starts in the completion of the one before, as menus do.
    std::vector<double> startedAt;
    std::function<void(int)> stage = [&](int n) {
        startedAt.push_back(time.now() - t0);
        if (n == 3) return;
        // The completion captures n by value because it runs after this call of stage has
        // returned. The animations block may use [&] because animate runs it at once. The stages
        // start at 0, 0.2, 0.4 and 0.6, and stage 3 only records its start.
        View::animate(
            0.2, [&] { view->setAlpha(n * 0.25); }, [&, n](bool) { stage(n + 1); });
    };
    stage(0);
    time.advance(1);
    ASSERT_EQ(startedAt.size(), 4u);
    EXPECT_NEAR(startedAt[1], 0.2, 1e-5);
    EXPECT_NEAR(startedAt[3], 0.6, 1e-5);
}

TEST_F(ViewAnimationTest, DisabledAnimationsAndPerformWithoutAnimation) {
    // Nothing inside animates, nested animate calls included; their
    // completions come at once.
    View::performWithoutAnimation([&] {
        View::animate(
            1, [&] { view->setAlpha(0.3); }, record());
    });
    EXPECT_DOUBLE_EQ(view->alpha(), 0.3);
    EXPECT_FALSE(view->layer()->hasAnimations());
    time.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{true}));

    // Inside an animation, the plain part is not animated; the call still ends on time.
    View::animate(
        1, [&] { View::performWithoutAnimation([&] { view->setAlpha(0.2); }); }, record());
    EXPECT_FALSE(view->layer()->hasAnimations());
    time.advance(1.01);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));

    // This is a global switch: every later animate call applies its changes directly until the
    // destructor turns it back on.
    View::setAnimationsEnabled(false);
    View::animate(
        5, [&] { view->setAlpha(0.7); }, record());
    EXPECT_FALSE(view->layer()->hasAnimations());
    time.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{true, true, true}));
}

TEST_F(ViewAnimationTest, ZeroDurationCompletesOnTheNextTurn) {
    View::animate(
        0, [&] { view->setAlpha(0.5); }, record());
    // Even with zero duration the completion is not called inside animate. It waits for the next
    // run of the queue.
    EXPECT_TRUE(completions.empty());
    time.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(ViewAnimationTest, RepeatingAnimationOnlyCompletesWhenRemoved) {
    View::animate(
        0.5, 0, AnimationOptions::Repeat | AnimationOptions::Autoreverse,
        [&] { view->setAlpha(0.2); }, record());
    // Repeat with autoreverse never reaches an end, so even 10 s, which is twenty half-cycles of
    // 0.5 s, brings no completion.
    time.advance(10);
    EXPECT_TRUE(completions.empty());
    view->layer()->removeAllAnimations();
    time.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{false}));
}

TEST_F(ViewAnimationTest, SpringAndTransitionComplete) {
    View::animate(
        0.4, 0, 0.8, 0, AnimationOptions::CurveEaseInOut,
        [&] {
            view->setCenter({10, 10});
        },
        record());
    auto parent = std::make_shared<View>(Rect{0, 0, 200, 200});
    auto a = std::make_shared<View>(Rect{});
    auto b = std::make_shared<View>(Rect{});
    parent->addSubview(a);
    // The swap happens at once: b takes a's place under parent. The flip is an animation stored
    // under "transition" on the parent's layer.
    View::transitionFromView(a, b, 0.3, AnimationOptions::TransitionFlipFromLeft, record());
    EXPECT_EQ(b->superview(), parent);
    EXPECT_EQ(a->superview(), nullptr);
    auto flip =
        std::dynamic_pointer_cast<ui::Transition>(parent->layer()->animationForKey("transition"));
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->type(), ui::Transition::Type::FlipFromLeft);
    time.advance(0.31);
    // The transition's 0.3 s ends first. The second true, at 0.41, belongs to the 0.4 s animation
    // started above.
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    time.advance(0.1);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

}  // namespace

namespace {

// Two keyframes as a banner uses them: in over the first tenth, out over the last.
TEST_F(ViewAnimationTest, KeyframesMoveInTheirSpansHoldBetweenAndCompleteOnce) {
    auto slide = [&] {
        // Keyframe start and length are fractions of the 2 s total: the first runs from 0 to 0.2 s
        // and the second from 1.8 to 2 s. Position is the frame's centre, so frame x -100 with
        // width 100 gives -50 and x -200 gives -150, starting from 50.
        ui::animateKeyframes(
            2, 0, 0,
            [&] {
                ui::addKeyframe(0, 0.1, [&] { view->setFrame({-100, 0, 100, 100}); });
                ui::addKeyframe(0.9, 0.1, [&] { view->setFrame({-200, 0, 100, 100}); });
            },
            record());
    };
    slide();
    EXPECT_EQ(view->frame(), (Rect{-200, 0, 100, 100}));
    auto x = [&](double at) {
        return std::get<gfx::Point>(view->layer()->presentationValueAt("position", t0 + at)).x;
    };
    EXPECT_DOUBLE_EQ(x(0), 50);
    EXPECT_GT(x(0.1), -50);
    EXPECT_LT(x(0.1), 50);
    // Between 0.2 and 1.8 s no keyframe is active, so the centre holds the first keyframe's value
    // of -50.
    for (double held : {0.25, 1.0, 1.75}) EXPECT_DOUBLE_EQ(x(held), -50) << held;
    EXPECT_GT(x(1.9), -150);
    EXPECT_LT(x(1.9), -50);
    time.advance(1.99);
    EXPECT_TRUE(completions.empty());
    time.advance(0.02);
    EXPECT_EQ(completions, (std::vector<bool>{true}));

    // Removed before the end: unfinished at once, never again at the end.
    slide();
    time.advance(0.5);
    // This removal comes at 0.5 s, which lies in the hold between the two keyframes.
    view->layer()->removeAllAnimations();
    time.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{true, false}));
    time.advance(2);
    EXPECT_EQ(completions.size(), 2u);
}

}  // namespace
