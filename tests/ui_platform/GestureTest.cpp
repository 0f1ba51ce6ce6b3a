/*
 * Tests gesture recognizers on views in a window fed with synthetic touches and a test clock. The
 * fixture builds window, then a full-screen parent, then a child covering 100–200 on both axes,
 * and both views log the raw touches they hear. add() attaches a recognizer whose every action
 * logs "name:state". down, move and up drive one touch id, and tap and drag build on them with
 * fixed timing. The tests cover telling taps, presses and pans apart, single versus double taps,
 * cancelled and delayed view touches, delegate vetoes, simultaneous pans, controls keeping taps,
 * swipes, pan translation and velocity, edge pans, long-press limits, two-finger taps and
 * recognizers added while a view is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using gfx::Point;
using gfx::Rect;
using ui::GestureState;
using ui::TouchPhase;
using ui::View;

namespace gesture_test {

// Turns a state into the word used in the logs. "?" is returned only for a value outside the
// listed states.
const char* stateName(GestureState s) {
    switch (s) {
        case GestureState::Possible:
            return "possible";
        case GestureState::Began:
            return "began";
        case GestureState::Changed:
            return "changed";
        case GestureState::Ended:
            return "ended";
        case GestureState::Cancelled:
            return "cancelled";
        case GestureState::Failed:
            return "failed";
    }
    return "?";
}

// A view that logs the raw touches it hears.
class TouchLog : public View {
  public:
    using View::View;
    std::vector<std::string> log;
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { log.push_back("began"); }
    void touchesMoved(const ui::TouchSet&, const ui::Event*) override {
        // Back-to-back moves collapse into one entry, so the logs do not depend on how many steps
        // a drag takes.
        if (log.empty() || log.back() != "moved") log.push_back("moved");
    }
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override {
        log.push_back("cancelled");
    }
};

// A control-like view that keeps single taps from recognizers above it.
class KeepsTaps : public TouchLog {
  public:
    using TouchLog::TouchLog;
    bool preventsGestureRecognizer(const ui::GestureRecognizer& g) const override {
        auto* tap = dynamic_cast<const ui::TapGestureRecognizer*>(&g);
        // Blocks one-tap recognizers on other views, which in these tests are the views above it,
        // and leaves its own and multi-tap recognizers alone.
        return tap && tap->numberOfTapsRequired() == 1 && g.view().get() != this;
    }
};

struct Delegate : ui::GestureRecognizerDelegate {
    // All three default to letting the gesture proceed alone, and each test flips one.
    bool receive = true, begin = true, simultaneous = false;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&) override {
        return receive;
    }
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&,
                                                        ui::GestureRecognizer&) override {
        return simultaneous;
    }
};

class GestureTest : public zvtest::PlatformTest {
  protected:
    GestureTest() {
        window->makeKeyAndVisible();
        window->addSubview(parent);
        parent->addSubview(child);
    }

    // Adds a recognizer to a view, logging "name:state" on every action.
    template <class G>
    std::shared_ptr<G> add(const std::shared_ptr<View>& v, const std::string& name) {
        auto g = std::make_shared<G>();
        g->addTarget([this, name](ui::GestureRecognizer& r) {
            // The name is captured by value because the action runs long after add() returns.
            events.push_back(name + ":" + stateName(r.state()));
        });
        v->addGestureRecognizer(g);
        return g;
    }

    // Each down takes a fresh id, and move and up reuse it, so they continue the latest touch.
    void down(Point p) { window->sendTouches({{++id, TouchPhase::Began, p}}); }
    void move(Point p) { window->sendTouches({{id, TouchPhase::Moved, p}}); }
    void up(Point p) { window->sendTouches({{id, TouchPhase::Ended, p}}); }
    // A 50 ms hold, far shorter than the 0.6 s that makes a long press in the tests.
    void tap(Point p) {
        down(p);
        time.advance(0.05);
        up(p);
    }
    void drag(Point from, Point to, double seconds = 0.3, int steps = 10) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            time.advance(seconds / steps);
            double t = static_cast<double>(i) / steps;
            // Straight-line steps. The default from (150,150) to (150,250) moves 10 points every
            // 0.03 s.
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        up(to);
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect{0, 0, 375, 667});
    std::shared_ptr<TouchLog> parent = std::make_shared<TouchLog>(Rect{0, 0, 375, 667});
    // The parent sits at the window origin, so the child spans 100–200 in window points and
    // (150,150) lands in it.
    std::shared_ptr<TouchLog> child = std::make_shared<TouchLog>(Rect{100, 100, 100, 100});
    std::vector<std::string> events;
    int id = 0;
};

TEST_F(GestureTest, TapLongPressAndPanTellEachOtherApart) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"quick tap",
         [this] {
             tap({150, 150});
         },
         {"tap:ended"}},
        {"held",
         [this] {
             down({150, 150});
             // 0.6 s is held long enough for the long press to begin.
             time.advance(0.6);
             up({150, 150});
         },
         {"press:began", "press:ended"}},
        {"dragged",
         [this] {
             drag({150, 150}, {150, 250});
         },
         {"pan:began", "pan:changed", "pan:ended"}},
        {"wobble within the tap's slack",
         [this] {
             down({150, 150});
             // A 4-by-3 wobble of 5 points, expected to stay within the tap's slack.
             move({154, 153});
             up({154, 153});
         },
         {"tap:ended"}},
    };
    for (const auto& c : cases) {
        events.clear();
        // Copies the list first, because removing recognizers changes the list being walked.
        for (auto& g : std::vector(child->gestureRecognizers()))
            child->removeGestureRecognizer(g.get());
        add<ui::TapGestureRecognizer>(child, "tap");
        add<ui::LongPressGestureRecognizer>(child, "press");
        add<ui::PanGestureRecognizer>(child, "pan");
        c.act();
        // Lets pending timers run out so late state changes are logged before the comparison and
        // do not leak into the next case.
        time.advance(1);
        // Repeated changes collapse to one entry for the comparison.
        std::vector<std::string> seen;
        for (auto& e : events)
            if (seen.empty() || seen.back() != e) seen.push_back(e);
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto single = add<ui::TapGestureRecognizer>(child, "single");
    auto dbl = add<ui::TapGestureRecognizer>(child, "double");
    dbl->setNumberOfTapsRequired(2);
    // The single tap may not recognize until the double tap fails.
    single->requireGestureRecognizerToFail(dbl);

    tap({150, 150});
    EXPECT_TRUE(events.empty());  // the double tap may still come
    // 0.4 s with no second tap is expected to fail the double tap and release the single one.
    time.advance(0.4);
    EXPECT_EQ(events, (std::vector<std::string>{"single:ended"}));

    events.clear();
    tap({150, 150});
    time.advance(0.1);
    // A 2-by-1 offset still counts as the same spot for the second tap.
    tap({152, 151});
    time.advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"double:ended"}));
}

TEST_F(GestureTest, WithoutTheRequirementBothTapsFire) {
    add<ui::TapGestureRecognizer>(child, "single");
    auto dbl = add<ui::TapGestureRecognizer>(child, "double");
    dbl->setNumberOfTapsRequired(2);
    tap({150, 150});
    time.advance(0.1);
    tap({150, 150});
    time.advance(1);
    // The single tap fires on the first tap; on the second the double tap,
    // further along, recognizes first and keeps the single one out.
    EXPECT_EQ(events, (std::vector<std::string>{"single:ended", "double:ended"}));
}

TEST_F(GestureTest, RecognizedGestureCancelsTheViewsTouchesUnlessTold) {
    auto pan = add<ui::PanGestureRecognizer>(parent, "pan");
    // Small steps: the view hears a move before the pan passes its slack.
    drag({150, 150}, {150, 300}, 0.3, 20);
    // The pan on the parent recognizes, so the child's touch is cancelled instead of ended.
    EXPECT_EQ(child->log, (std::vector<std::string>{"began", "moved", "cancelled"}));

    child->log.clear();
    pan->setCancelsTouchesInView(false);
    // With the default 10 steps, each move is 15 points.
    drag({150, 150}, {150, 300});
    EXPECT_EQ(child->log, (std::vector<std::string>{"began", "moved", "ended"}));

    // A failed recognizer leaves the touches alone.
    child->log.clear();
    pan->setCancelsTouchesInView(true);
    // A tap never passes the pan's slack, so the pan fails and the child gets a normal end.
    tap({150, 150});
    EXPECT_EQ(child->log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureTest, DelaysTouchesBeganHoldsTouchesUntilTheGestureFails) {
    auto tapG = add<ui::TapGestureRecognizer>(parent, "tap");
    tapG->setDelaysTouchesBegan(true);
    tapG->setNumberOfTapsRequired(2);
    tap({150, 150});
    // While the double tap is still possible, the child hears nothing, not even the begin.
    EXPECT_TRUE(child->log.empty());
    time.advance(0.4);  // the double tap fails; the held touches go out in order
    EXPECT_EQ(child->log, (std::vector<std::string>{"began", "ended"}));

    child->log.clear();
    tap({150, 150});
    time.advance(0.1);
    tap({150, 150});
    // Two taps 0.1 s apart make the double tap recognize.
    EXPECT_EQ(events, (std::vector<std::string>{"tap:ended"}));
    // The second tap's touch never reached the view; the first one's was held
    // until the gesture was recognized and is dropped.
    EXPECT_TRUE(child->log.empty());
}

TEST_F(GestureTest, DelegateDecidesWhatARecognizerSeesAndWhetherItBegins) {
    auto delegate = std::make_shared<Delegate>();
    auto tapG = add<ui::TapGestureRecognizer>(child, "tap");
    tapG->setDelegate(delegate);
    delegate->receive = false;
    // The recognizer is kept from seeing this touch, so it cannot fire.
    tap({150, 150});
    delegate->receive = true;
    delegate->begin = false;
    // The recognizer sees the tap but may not begin, so it fails.
    tap({150, 150});
    EXPECT_TRUE(events.empty());
    delegate->begin = true;
    // Puts time between the earlier taps and the last one.
    time.advance(1);
    tap({150, 150});
    EXPECT_EQ(events, (std::vector<std::string>{"tap:ended"}));
}

TEST_F(GestureTest, OnlyOnePanUnlessSimultaneousIsAllowed) {
    auto inner = add<ui::PanGestureRecognizer>(child, "inner");
    add<ui::PanGestureRecognizer>(parent, "outer");
    // Two 25-point steps over 0.2 s, enough for a pan.
    drag({150, 150}, {150, 200}, 0.2, 2);
    EXPECT_EQ(events.front(), "inner:began");
    // rfind with position 0 tests whether the entry starts with "outer".
    for (auto& e : events) EXPECT_EQ(e.rfind("outer", 0), std::string::npos) << e;

    events.clear();
    auto delegate = std::make_shared<Delegate>();
    delegate->simultaneous = true;
    // A yes from the inner pan's delegate alone is expected to let both pans run.
    inner->setDelegate(delegate);
    drag({150, 150}, {150, 200}, 0.2, 2);
    EXPECT_NE(std::find(events.begin(), events.end(), "outer:began"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "inner:began"), events.end());
}

TEST_F(GestureTest, ControlsKeepSingleTapsFromRecognizersAbove) {
    auto button = std::make_shared<KeepsTaps>(Rect{10, 10, 50, 50});
    child->addSubview(button);
    add<ui::TapGestureRecognizer>(parent, "overlay");
    // The button sits at child 10–60, so 110–160 in the window, and (130,130) is inside it.
    tap({130, 130});  // inside the button
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(button->log, (std::vector<std::string>{"began", "ended"}));
    // Outside the button but still on the parent, so the overlay's tap is not blocked.
    tap({180, 180});  // elsewhere on the overlay
    EXPECT_EQ(events, (std::vector<std::string>{"overlay:ended"}));
}

TEST_F(GestureTest, SwipeDirections) {
    using D = ui::SwipeGestureRecognizer;
    struct Case {
        unsigned allowed;
        Point to;
        bool fires;
    };
    // Each case has an allowed set, an end point from (150,150) and whether a swipe should fire.
    // The last case moves equally on x and y.
    const Case cases[] = {
        {D::Right, {300, 150}, true}, {D::Right, {20, 150}, false},
        {D::Left, {20, 150}, true},   {D::Up | D::Down, {150, 300}, true},
        {D::Down, {150, 20}, false},  {D::Right, {300, 300}, false},  // too diagonal
    };
    for (const auto& c : cases) {
        events.clear();
        for (auto& g : std::vector(parent->gestureRecognizers()))
            parent->removeGestureRecognizer(g.get());
        auto swipe = add<ui::SwipeGestureRecognizer>(parent, "swipe");
        swipe->setDirection(c.allowed);
        // 0.15 s over six steps, fast enough to count as a swipe.
        drag({150, 150}, c.to, 0.15, 6);
        EXPECT_EQ(!events.empty(), c.fires) << c.allowed << " to " << c.to.x << "," << c.to.y;
    }
    // Too slow is not a swipe.
    events.clear();
    // The same 150 points over 2 s is too slow.
    drag({150, 150}, {300, 150}, 2, 10);
    EXPECT_TRUE(events.empty());
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
    auto pan = add<ui::PanGestureRecognizer>(parent, "pan");
    Point lastTranslation, velocity;
    pan->addTarget([&](ui::GestureRecognizer&) {
        lastTranslation = pan->translationInView(parent.get());
        velocity = pan->velocityInView(parent.get());
    });
    // 100 by 50 points in 0.5 s, so the expected velocity is 200 by 100 points a second.
    drag({100, 100}, {200, 150}, 0.5, 10);
    // Back to Possible once the gesture has ended.
    EXPECT_EQ(pan->state(), GestureState::Possible);  // reset after the gesture
    EXPECT_DOUBLE_EQ(lastTranslation.x, 100);
    EXPECT_DOUBLE_EQ(lastTranslation.y, 50);
    EXPECT_NEAR(velocity.x, 200, 0.01);
    EXPECT_NEAR(velocity.y, 100, 0.01);

    // setTranslation re-bases the movement; a scaled view reads it in its units.
    pan->removeAllTargets();
    std::vector<double> xs;
    pan->addTarget([&](ui::GestureRecognizer& g) {
        // Re-basing at began makes every later translation count from there.
        if (g.state() == GestureState::Began) pan->setTranslation({0, 0}, parent.get());
        xs.push_back(pan->translationInView(parent.get()).x);
    });
    drag({100, 100}, {200, 100}, 0.5, 10);
    EXPECT_DOUBLE_EQ(xs.front(), 0);
    EXPECT_DOUBLE_EQ(xs.back(), 100 - 10);  // began on the first 10-point step
}

TEST_F(GestureTest, ScreenEdgePanStartsOnlyAtItsEdge) {
    auto edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
    edge->setEdges(ui::RectEdgeMask::Left);
    edge->addTarget([&](ui::GestureRecognizer& g) { events.push_back(stateName(g.state())); });
    parent->addGestureRecognizer(edge);
    // Starts at x 150, far from the left edge, so the edge pan must not start.
    drag({150, 300}, {300, 300});
    EXPECT_TRUE(events.empty());
    // Starts 5 points from the left edge.
    drag({5, 300}, {200, 300});
    EXPECT_EQ(events.front(), "began");
    EXPECT_EQ(events.back(), "ended");
}

TEST_F(GestureTest, LongPressFailsWhenTheFingerWandersAndDisablingCancels) {
    auto press = add<ui::LongPressGestureRecognizer>(child, "press");
    down({150, 150});
    time.advance(0.2);
    // Moving 25 points before the press time is up is expected to fail the press.
    move({150, 175});
    time.advance(1);
    up({150, 175});
    EXPECT_TRUE(events.empty());

    down({150, 150});
    time.advance(0.6);
    // After the press began, the move reports changed and disabling cancels the press.
    move({160, 160});
    press->setEnabled(false);
    up({160, 160});
    EXPECT_EQ(events,
              (std::vector<std::string>{"press:began", "press:changed", "press:cancelled"}));
}

TEST_F(GestureTest, TwoFingerTap) {
    auto two = add<ui::TapGestureRecognizer>(parent, "two");
    two->setNumberOfTouchesRequired(2);
    // Both fingers go down in one event and lift in the next.
    window->sendTouches({{1, TouchPhase::Began, {100, 300}}, {2, TouchPhase::Began, {150, 300}}});
    window->sendTouches({{1, TouchPhase::Ended, {100, 300}}, {2, TouchPhase::Ended, {150, 300}}});
    EXPECT_EQ(events, (std::vector<std::string>{"two:ended"}));
    events.clear();
    // A single finger does not meet the two-touch requirement.
    tap({100, 300});
    EXPECT_TRUE(events.empty());
}

}  // namespace gesture_test

namespace gesture_test {

// Sets up its own recognizer while being made, as banners do.
class SelfTapping : public View {
  public:
    // The recognizer is made and added while the view is still being constructed, before it is in
    // any hierarchy.
    explicit SelfTapping(Rect frame) : View(frame) {
        tap = std::make_shared<ui::TapGestureRecognizer>(
            [this](ui::GestureRecognizer& g) { heardFrom = g.view().get(); });
        addGestureRecognizer(tap);
    }
    std::shared_ptr<ui::TapGestureRecognizer> tap;
    View* heardFrom = nullptr;
};

TEST_F(GestureTest, RecognizersAddedWhileTheViewIsMadeWork) {
    auto v = std::make_shared<SelfTapping>(Rect{0, 400, 100, 100});
    parent->addSubview(v);
    // (50,450) is inside v's frame, which starts at y 400.
    tap({50, 450});
    EXPECT_EQ(v->heardFrom, v.get());
    v->removeGestureRecognizer(v->tap.get());
    // After removal, the recognizer no longer points to a view.
    EXPECT_EQ(v->tap->view(), nullptr);
}

}  // namespace gesture_test
