/*
 * Drives a scroll view in a test window with simulated touches, wheel events, zoom calls and
 * status-bar requests, then checks its offsets, its state flags and the order of its delegate
 * callbacks. Every test starts from the fixture: a 375 by 667 scroll view over 2000 points of
 * content, added to a view controller's view, run until idle, with a Recorder as its delegate.
 * Time moves only when a test advances the window, so decelerations, bounces and animations can be
 * checked both mid-flight and after they settle. The drag helper either lets the window run the
 * gesture or, when a rest is asked for, sends its own touches so the finger stops before lifting.
 */
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::ScrollView;

namespace scroll_view_test {

// Records the delegate calls in order; runs of did-scroll and did-zoom
// collapse into one entry.
class Recorder : public ui::ScrollViewDelegate {
  public:
    std::vector<std::string> log;
    // Gets one entry per didEndDragging, holding the decelerate flag, so a test can tell a flick
    // or bounce (true) from a still release (false).
    std::vector<bool> decelerateFlags;
    // Returned as the view to zoom; while it is null the zoom test expects scale and content size
    // to stay unchanged.
    std::shared_ptr<ui::View> zoomView;
    // When set, it replaces the proposed resting offset in willEndDragging, so the delegate
    // decides where a flick stops.
    std::optional<Point> overrideTarget;
    // Returned from scrollViewShouldScrollToTop; setting it false lets a test refuse a status-bar
    // scroll from the delegate side.
    bool allowScrollToTop = true;

    void add(const std::string& e) {
        // Only back-to-back repeats of "scroll" or "zoom" are dropped, so scroll, scroll,
        // willEndDragging, scroll is logged as scroll, willEndDragging, scroll, and expected logs
        // count runs rather than frames.
        if (!log.empty() && log.back() == e && (e == "scroll" || e == "zoom")) return;
        log.push_back(e);
    }
    void scrollViewDidScroll(ScrollView&) override { add("scroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
        add("willEndDragging");
        // The target is written through the reference, which is how the override reaches the
        // scroll view.
        if (overrideTarget) target = *overrideTarget;
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        add("didEndDragging");
        decelerateFlags.push_back(decelerate);
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndAnimation"); }
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ScrollView&, ui::View*) override { add("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView&) override { add("zoom"); }
    void scrollViewDidEndZooming(ScrollView&, ui::View*, double) override { add("didEndZooming"); }
    bool scrollViewShouldScrollToTop(ScrollView&) override { return allowScrollToTop; }
    void scrollViewDidScrollToTop(ScrollView&) override { add("didScrollToTop"); }
};

class ScrollViewTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        // Creation order matters: the window needs the controller, and the scroll view needs the
        // controller's view to be added to.
        controller = std::make_shared<ui::ViewController>();
        window = std::make_unique<ui::testing::TestWindow>(controller);
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
        scroll->setContentSize({375, 2000});
        // recorder is built by its member initializer when the fixture is constructed, so it
        // already exists when SetUp runs.
        scroll->setDelegate(recorder);
        controller->view()->addSubview(scroll);
        // Runs until idle so layout has settled before any test reads offsets or sends touches.
        window->runUntilIdle();
    }

    // A drag of the finger; with rest > 0 it stays still that long before
    // lifting, so nothing is flicked.
    void drag(Point from, Point to, double seconds = 0.3, double rest = 0) {
        // With no rest, the window's own drag is used, and its release speed can start a
        // deceleration.
        if (rest <= 0) {
            window->drag(from, to, seconds);
            return;
        }
        auto& w = *window->window();
        // touchId starts at 1000 and grows on each use, so each gesture gets a touch id never used
        // before in the test.
        const int id = ++touchId;
        w.sendTouches({{id, ui::TouchPhase::Began, from}});
        // Ten equal steps with t from 0.1 to 1.0: from y 500 to 400 over 0.3 s, each step waits
        // 0.03 s and moves 10 points, and the last move lands exactly on `to`.
        for (int i = 1; i <= 10; ++i) {
            window->advance(seconds / 10);
            const double t = i / 10.0;
            w.sendTouches({{id,
                            ui::TouchPhase::Moved,
                            {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}});
        }
        // The finger stays on `to` for the rest period before lifting, so it is still at release
        // and no flick is made.
        window->advance(rest);
        w.sendTouches({{id, ui::TouchPhase::Ended, to}});
        // Lets whatever the release starts run before the caller checks the result.
        window->runUntilIdle();
    }

    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ui::testing::TestWindow> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    int touchId = 1000;
};

TEST_F(ScrollViewTest, AFlickDecelaratesWithTheDelegateCallsInOrder) {
    // 200 points upwards in 0.2 s is fast enough that the release starts a deceleration.
    drag({200, 500}, {200, 300}, 0.2);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    const double released = scroll->contentOffset().y;
    EXPECT_GE(released, 200);  // the content followed the finger

    window->advance(3);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_GT(scroll->contentOffset().y, released);  // it carried on
    // The offset never passes the largest offset, 2000 - 667 = 1333.
    EXPECT_LE(scroll->contentOffset().y, 2000 - 667);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{
                                 "willBeginDragging", "scroll", "willEndDragging", "didEndDragging",
                                 "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    EXPECT_EQ(recorder->decelerateFlags, std::vector<bool>{true});
}

TEST_F(ScrollViewTest, AFingerThatRestsBeforeLiftingLeavesTheContentThere) {
    // A still 100-point drag leaves the offset exactly where the finger put it.
    drag({200, 500}, {200, 400}, 0.3, 0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->decelerateFlags, std::vector<bool>{false});
    EXPECT_EQ(recorder->log.back(), "didEndDragging");
}

TEST_F(ScrollViewTest, TheDelegateChoosesWhereAFlickComesToRest) {
    // The delegate moves the resting point to 640, and after 3 s the flick stops exactly there.
    recorder->overrideTarget = Point{0, 640};
    drag({200, 500}, {200, 300}, 0.2);
    window->advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 640}));
}

TEST_F(ScrollViewTest, PullingPastTheEdgeRubberBandsAndBouncesBack) {
    // Pulls down 200 points from the top with the finger still at release; the bounce back
    // afterwards counts as a deceleration, so the decelerate flag is true.
    drag({200, 200}, {200, 400}, 0.3, 0.5);
    // Pulled 200 points past the top: the content lags behind the finger.
    const double y = scroll->contentOffset().y;
    EXPECT_LT(y, -20);
    EXPECT_GT(y, -200);
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(recorder->decelerateFlags, std::vector<bool>{true});
    window->advance(1);
    // One second is enough for the content to spring back to the top edge.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, WithoutBouncingTheContentStopsAtItsEdges) {
    scroll->setBounces(false);
    // With top inset 64 and bottom inset 20, the range becomes -64 to 2000 + 20 - 667 = 1353.
    scroll->setContentInset({64, 0, 20, 0});
    drag({200, 200}, {200, 400}, 0.3, 0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -64}));
    // Three 500-point drags from -64 would reach 1436, past 1353, so the last one is held at the
    // bottom edge.
    drag({200, 600}, {200, 100}, 0.3, 0.5);
    drag({200, 600}, {200, 100}, 0.3, 0.5);
    drag({200, 600}, {200, 100}, 0.3, 0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 2000 + 20 - 667}));
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotDragUnlessAskedToBounce) {
    // 400 points of content fit within the 667-point view, so no vertical scrolling is possible.
    scroll->setContentSize({375, 400});
    drag({200, 500}, {200, 300}, 0.3, 0.5);
    // Nothing is logged at all: the drag never started.
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

    // alwaysBounceVertical lets content that fits be dragged anyway, and it springs back to 0.
    scroll->setAlwaysBounceVertical(true);
    drag({200, 300}, {200, 500}, 0.3, 0.5);
    EXPECT_EQ(recorder->log.front(), "willBeginDragging");
    window->advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresDragsAndTheWheel) {
    // With scrolling off, neither the drag nor the wheel changes the offset or calls the delegate.
    scroll->setScrollEnabled(false);
    drag({200, 500}, {200, 300}, 0.3, 0.5);
    scroll->scrollWheel(0, 50);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(recorder->log.empty());
}

// One paging case: the drag length, how long it takes and how long the finger rests decide whether
// the pager turns.
struct PagingCase {
    const char* name;
    // A negative value drags rightwards, towards the earlier page.
    double dragBy;  // leftwards, in points
    double seconds;
    double rest;  // pause before lifting
    // startPage and endPage count 375-point pages, so page n is offset 375 * n.
    double startPage;
    double endPage;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const PagingCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollViewPagingTest : public ScrollViewTest,
                             public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ScrollViewPagingTest, SnapsToAPage) {
    const PagingCase& c = GetParam();
    // Four pages side by side; the drag starts from the given page.
    scroll->setPagingEnabled(true);
    scroll->setContentSize({375 * 4, 667});
    scroll->setContentOffset({375 * c.startPage, 0});
    // The finger moves leftwards by dragBy at a fixed height, so only horizontal paging is
    // exercised.
    drag({300, 300}, {300 - c.dragBy, 300}, c.seconds, c.rest);
    window->advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{375 * c.endPage, 0}));
    EXPECT_FALSE(scroll->isDecelerating());
}

// Half a page is 187.5 points: a slow 100-point drag falls back and a slow 250-point drag turns,
// while quick 60-point flicks turn in either direction. A 300-point flick still moves just one
// page, and on the last page (3) a flick keeps it at 3. The lambda names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollViewPagingTest,
    ::testing::Values(PagingCase{"SlowShortDragReturns", 100, 0.5, 0.5, 0, 0},
                      PagingCase{"SlowDragPastHalfwayTurns", 250, 0.5, 0.5, 0, 1},
                      PagingCase{"QuickShortFlickTurns", 60, 0.1, 0, 0, 1},
                      PagingCase{"QuickFlickBackTurnsBack", -60, 0.1, 0, 2, 1},
                      PagingCase{"LongFlickTurnsOnePageOnly", 300, 0.1, 0, 1, 2},
                      PagingCase{"LastPageStaysInRange", 200, 0.1, 0, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollViewTest, AHorizontalDragInAVerticalListMovesTheEnclosingPager) {
    // A two-page horizontal pager holding a vertical list that fills one page.
    scroll->setPagingEnabled(true);
    scroll->setContentSize({375 * 2, 667});
    auto inner = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
    inner->setContentSize({375, 3000});
    scroll->addSubview(inner);
    window->runUntilIdle();

    // A quick leftward drag turns the pager to page 1 and leaves the list where it was.
    drag({300, 300}, {100, 300}, 0.2);
    window->advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
    EXPECT_EQ(inner->contentOffset(), (Point{0, 0}));

    // Goes back to page 0 so the list is under the finger again.
    scroll->setContentOffset({0, 0});
    // A still vertical drag of 200 points moves the list by 200 and not the pager.
    drag({200, 500}, {200, 300}, 0.3, 0.5);
    EXPECT_EQ(inner->contentOffset(), (Point{0, 200}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, DirectionalLockKeepsADragOnItsFirstAxis) {
    scroll->setContentSize({2000, 2000});
    scroll->setDirectionalLockEnabled(true);
    // The finger goes 50 points left and 200 up; with the lock on, the first axis is vertical, so
    // x stays 0 instead of becoming 50.
    drag({300, 500}, {250, 300}, 0.3, 0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
}

TEST_F(ScrollViewTest, ATouchCatchesADeceleratingScroll) {
    // 300 points in 0.15 s gives a flick still running 0.1 s later.
    drag({200, 600}, {200, 300}, 0.15);
    window->advance(0.1);
    ASSERT_TRUE(scroll->isDecelerating());
    const Point caught = scroll->contentOffset();
    window->tapAt({200, 300});
    EXPECT_FALSE(scroll->isDecelerating());
    window->advance(2);
    // After the tap the offset stays where it was caught, even 2 s later.
    EXPECT_EQ(scroll->contentOffset(), caught);
    // Caught by a finger, a deceleration ends without its end callback.
    EXPECT_EQ(recorder->log.back(), "scroll");
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOverTimeAndReportsItsEnd) {
    scroll->setContentOffset({0, 300}, true);
    // An animated change leaves the offset untouched until time advances.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    window->advance(0.15);
    const double mid = scroll->contentOffset().y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 300);
    // By 0.45 s in total the animation has reached 300 and logged its end.
    window->advance(0.3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"scroll", "didEndAnimation"}));

    // An unanimated move stops an animation in progress, without its end.
    scroll->setContentOffset({0, 0}, true);
    window->advance(0.1);
    // The unanimated move to 50 takes over from the animation back towards 0, and no
    // didEndAnimation is logged.
    scroll->setContentOffset({0, 50}, false);
    window->advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 50}));
    EXPECT_EQ(recorder->log.back(), "scroll");
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewWithinTheLimits) {
    auto image = std::make_shared<ui::View>(Rect{0, 0, 375, 500});
    scroll->addSubview(image);
    scroll->setContentSize({375, 500});
    // The delegate offers the 375 by 500 image as the view to zoom, within scales 1 to 3.
    recorder->zoomView = image;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);

    // 5 is clamped to the maximum 3, so content size and the image's frame become 3 times 375 by
    // 500 while its bounds stay as they were.
    scroll->setZoomScale(5);
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(scroll->contentSize(), (Size{1125, 1500}));
    EXPECT_EQ(image->frame(), (Rect{0, 0, 1125, 1500}));
    EXPECT_EQ(image->bounds(), (Rect{0, 0, 375, 500}));
    EXPECT_EQ(recorder->log.back(), "zoom");

    scroll->setZoomScale(1);
    // The rectangle's width asks for 3.75, its height for 2: the smaller
    // wins, and the rectangle's centre (100, 166.75) comes to the middle.
    recorder->log.clear();
    scroll->zoomToRect({50, 0, 100, 333.5}, true);
    window->advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
    // 2 * 100 - 187.5 = 12.5, and on y, 2 * 166.75 - 667 / 2 = 0, which the next line checks.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 2 * 100 - 375 / 2.0);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->log.back(), "didEndZooming");

    // A pinch from the window host keeps the point under the pointer.
    scroll->setZoomScale(1);
    recorder->log.clear();
    const Point pointer{100, 100};  // window coordinates
    // The image-local point under the pointer before the pinch, to compare with the one after it.
    const Point under = image->convertPointFromView(pointer, nullptr);
    // magnify takes its focus in the scroll view's own coordinates, so the window point is
    // converted first.
    scroll->magnify(1.5, scroll->convertPointFromView(pointer, nullptr));
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1.5);
    const Point after = image->convertPointFromView(pointer, nullptr);
    EXPECT_NEAR(after.x, under.x, 1e-9);
    EXPECT_NEAR(after.y, under.y, 1e-9);
    window->advance(0.5);
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"willBeginZooming", "scroll", "zoom", "didEndZooming"}));

    // Past the maximum a pinch stretches a little, then springs back.
    scroll->magnify(4, {100, 100});
    EXPECT_GT(scroll->zoomScale(), 3);
    window->advance(1);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(recorder->log.back(), "didEndZooming");
    // With zoom bouncing off, the pinch stays at the maximum.
    scroll->setBouncesZoom(false);
    scroll->magnify(2, {100, 100});
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
}

TEST_F(ScrollViewTest, WithoutAViewForZoomingNothingZooms) {
    scroll->setMaximumZoomScale(3);
    // With no zoom view from the delegate, neither setZoomScale nor zoomToRect changes anything.
    scroll->setZoomScale(2);
    scroll->zoomToRect({0, 0, 10, 10}, false);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentSize(), (Size{375, 2000}));
}

TEST_F(ScrollViewTest, TheWheelScrollsWithinRangeAndAPagerSettlesOnAPage) {
    // 30 steps of 100 would be 3000 points, but the offset stops at the largest, 1333.
    for (int i = 0; i < 30; ++i) scroll->scrollWheel(0, 100);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 2000 - 667}));
    window->advance(0.5);
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"scroll", "willBeginDecelerating", "didEndDecelerating"}));

    scroll->setPagingEnabled(true);
    // Three horizontal pages, for paging by the wheel.
    scroll->setContentSize({375 * 3, 667});
    scroll->setContentOffset({0, 0});
    recorder->log.clear();
    scroll->scrollWheel(150, 0);
    // 150 + 100 = 250 points, more than half of 375, so the pager settles on page 1.
    scroll->scrollWheel(100, 0);
    window->advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
    EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, TheWindowHostsWheelReachesTheScrollViewThatCanMove) {
    // A horizontal strip inside the vertical list: vertical wheel goes past
    // it to the list, horizontal wheel moves the strip.
    auto strip = std::make_shared<ScrollView>(Rect{0, 100, 375, 80});
    // The strip covers window y 100 to 180 and its content scrolls horizontally only.
    strip->setContentSize({1000, 80});
    scroll->addSubview(strip);
    auto& root = *window->window();
    // (100, 140) is over the strip, but the strip cannot move vertically, so the list scrolls by
    // 40.
    EXPECT_TRUE(ScrollView::sendScrollWheel(root, {100, 140}, 0, 40));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
    EXPECT_EQ(strip->contentOffset(), (Point{0, 0}));
    // The list is now at offset 40, so the strip sits at window y 60 to 140 and (100, 100) is over
    // it.
    EXPECT_TRUE(ScrollView::sendScrollWheel(root, {100, 100}, 60, 0));
    EXPECT_EQ(strip->contentOffset(), (Point{60, 0}));
    scroll->setContentSize({375, 600});
    scroll->setContentOffset({0, 0});
    // 600 points fit within 667, so no scroll view at that point can move and the call returns
    // false.
    EXPECT_FALSE(ScrollView::sendScrollWheel(root, {100, 400}, 0, 40));
}

TEST_F(ScrollViewTest, TheStatusBarScrollsTheOnlyScrollViewThatAsksForIt) {
    scroll->setContentOffset({0, 800});
    auto other = std::make_shared<ScrollView>(Rect{0, 0, 100, 100});
    other->setContentSize({100, 500});
    // A second scroll view, not at its top, that also scrolls to the top by default.
    other->setContentOffset({0, 50});
    controller->view()->addSubview(other);
    auto& root = *window->window();

    // Two candidates: the platform cannot tell which one is meant.
    EXPECT_FALSE(ScrollView::scrollToTopFromStatusBar(root));
    // The other view opts out, but the delegate refuses, so there is still no scroll view to move.
    other->setScrollsToTop(false);
    recorder->allowScrollToTop = false;
    EXPECT_FALSE(ScrollView::scrollToTopFromStatusBar(root));
    recorder->allowScrollToTop = true;
    recorder->log.clear();
    EXPECT_TRUE(ScrollView::scrollToTopFromStatusBar(root));
    window->advance(0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    // Only the list moves to the top; the opted-out view keeps its offset.
    EXPECT_EQ(other->contentOffset(), (Point{0, 50}));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"scroll", "didScrollToTop"}));
}

// A bar over the bottom 49 points: the list under it scrolls clear of it,
// and a text box in the list's last visible row, also under the bar, gets
// none of it (the list already keeps it clear), so it does not scroll.
TEST_F(ScrollViewTest, AListInsideAnotherGetsNoneOfTheSafeAreaTheOuterScrollsClearOf) {
    // The list's bottom 49 points are covered, so its adjusted bottom inset becomes 49.
    controller->setAdditionalSafeAreaInsets({0, 0, 49, 0});
    // The box covers y 600 to 660, under the bar's region that starts at y 618, and its content
    // exactly fits its height.
    auto box = std::make_shared<ScrollView>(Rect{0, 600, 375, 60});
    box->setContentSize({375, 60});
    scroll->addSubview(box);
    EXPECT_EQ(scroll->adjustedContentInset().bottom, 49);
    EXPECT_EQ(box->adjustedContentInset().bottom, 0);
    // The box cannot move, so the whole 230-point drag goes to the list.
    drag({200, 630}, {200, 400}, 0.3, 0.5);
    EXPECT_EQ(box->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 230}));
}

// Resting, a scroll view brings an offset its range no longer holds back
// inside; a finger or a motion keeps its own course.
TEST_F(ScrollViewTest, AtRestTheOffsetComesBackIntoRangeWhenItsRangeShrinks) {
    struct Case {
        const char* name;
        std::function<void()> shrink;
        double expected;
    };
    // Each case starts at the largest offset, 2000 + 100 - 667 = 1433, then shrinks the range. The
    // expected offset is the new largest: 433 for 1000 points of content, 0 for 300 points, 1333
    // with no inset and 1200 for a 900-point view.
    const Case cases[] = {
        {"shorter content",
         [&] {
             scroll->setContentSize({375, 1000});
         },
         1000 + 100 - 667},
        {"content that fits",
         [&] {
             scroll->setContentSize({375, 300});
         },
         0},
        {"smaller inset", [&] { scroll->setContentInset({}); }, 2000 - 667},
        {"taller view",
         [&] {
             scroll->setFrame({0, 0, 375, 900});
             window->runUntilIdle();
         },
         2000 + 100 - 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets frame, content, inset and layout so every case starts from the same range.
        scroll->setFrame({0, 0, 375, 667});
        scroll->setContentSize({375, 2000});
        scroll->setContentInset({0, 0, 100, 0});
        window->runUntilIdle();
        scroll->setContentOffset({0, 2000 + 100 - 667});
        c.shrink();
        EXPECT_EQ(scroll->contentOffset().y, c.expected);
    }
    // Under a finger the content stays where the finger holds it.
    scroll->setFrame({0, 0, 375, 667});
    scroll->setContentInset({});
    scroll->setContentSize({375, 2000});
    scroll->setContentOffset({0, 1000});
    auto& w = *window->window();
    // Hand-made touches so the finger stays down while the range changes.
    w.sendTouches({{++touchId, ui::TouchPhase::Began, {200, 500}}});
    for (double y : {480.0, 460.0}) {
        window->advance(0.02);
        w.sendTouches({{touchId, ui::TouchPhase::Moved, {200, y}}});
    }
    // Two 20-point moves 20 ms apart are enough to start dragging.
    ASSERT_TRUE(scroll->isDragging());
    const double held = scroll->contentOffset().y;
    scroll->setContentSize({375, 800});
    // The offset is now past the new range, and it stays there while the finger holds it.
    EXPECT_EQ(scroll->contentOffset().y, held);
    w.sendTouches({{touchId, ui::TouchPhase::Ended, {200, 460}}});
    window->advance(5);
    // After the lift the offset is back inside the range, whose largest value is 800 - 667 = 133.
    EXPECT_EQ(scroll->contentOffset().y, 800 - 667);
}

// The content under a finger gets it once the finger rests a moment or
// lifts; a drag that starts first is the scroll view's alone. A scroll view
// that cannot move hands it on at once.
TEST_F(ScrollViewTest, TheContentGetsAFingerOnceItRestsOrLiftsNotWhenItDrags) {
    // Content view that logs the touch calls it gets.
    class Content : public ui::View {
      public:
        using ui::View::View;
        std::vector<std::string> log;
        void touchesBegan(const ui::TouchSet&, const ui::Event*) override {
            log.push_back("began");
        }
        void touchesEnded(const ui::TouchSet&, const ui::Event*) override {
            log.push_back("ended");
        }
        void touchesCancelled(const ui::TouchSet&, const ui::Event*) override {
            log.push_back("cancelled");
        }
    };
    struct Case {
        const char* name;
        double contentHeight;
        std::vector<Point> moves;  // 20 ms apart
        double rest;               // before the lift
        std::vector<std::string> beforeLift, afterLift;
    };
    const std::vector<std::string> none, began{"began"}, tapped{"began", "ended"};
    // A quick tap reaches the content only when the finger lifts, and a finger resting 0.3 s
    // reaches it before the lift. A drag never reaches it, and content that fits (600 points) gets
    // the touch at once.
    const Case cases[] = {
        {"quick tap", 2000, {}, 0.05, none, tapped},
        {"finger that rests", 2000, {}, 0.3, began, tapped},
        {"drag", 2000, {{200, 480}, {200, 440}, {200, 400}}, 0.05, none, none},
        {"quick tap where nothing scrolls", 600, {}, 0.05, began, tapped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto content = std::make_shared<Content>(Rect{0, 0, 375, c.contentHeight});
        scroll->addSubview(content);
        scroll->setContentSize({375, c.contentHeight});
        scroll->setContentOffset({0, 0});
        window->runUntilIdle();
        auto& w = *window->window();
        Point at{200, 500};
        w.sendTouches({{++touchId, ui::TouchPhase::Began, at}});
        for (Point p : c.moves) {
            window->advance(0.02);
            // at is updated on each move so the lift is sent where the finger last was.
            w.sendTouches({{touchId, ui::TouchPhase::Moved, at = p}});
        }
        window->advance(c.rest);
        EXPECT_EQ(content->log, c.beforeLift);
        w.sendTouches({{touchId, ui::TouchPhase::Ended, at}});
        window->advance(1);
        EXPECT_EQ(content->log, c.afterLift);
        // Removed so each case's content is the only one under the finger.
        content->removeFromSuperview();
    }
}

}  // namespace scroll_view_test
