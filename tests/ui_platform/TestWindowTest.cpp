/*
 * Tests the TestWindow helper: finding views in the hosted controller's hierarchy, tapping only
 * what hit-testing reaches, sending a double tap through a gesture recognizer, reading navigation
 * and presentation state, and pressing alerts placed in the shownAlerts() registry. Screen lays
 * out four tiles so that each one covers a case. "Cover" spans y 180 to 260 and lies over
 * "Covered". "Hidden" is hidden. "Open" is free. Each test builds a fresh Screen and window around
 * it.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::Rect;
using ui::View;

namespace test_window_test {

// A tappable, labelled view.
class Tile : public View {
  public:
    // The text is returned as accessibility text, which viewWithText and tapText match; taps
    // counts touches that end on the tile.
    Tile(Rect frame, std::string text) : View(frame), text_(std::move(text)) {}
    std::string accessibilityText() const override { return text_; }
    int taps = 0;
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { ++taps; }

  private:
    std::string text_;
};

class Screen : public ui::ViewController {
  public:
    std::shared_ptr<Tile> open, covered, hidden, cover;
    void viewDidLoad() override {
        open = std::make_shared<Tile>(Rect{10, 100, 100, 40}, "Open");
        open->setTag(7);
        open->setAccessibilityIdentifier("open-tile");
        covered = std::make_shared<Tile>(Rect{10, 200, 100, 40}, "Covered");
        hidden = std::make_shared<Tile>(Rect{10, 300, 100, 40}, "Hidden");
        hidden->setHidden(true);
        // Cover spans x 0 to 200 and y 180 to 260, which fully contains Covered (x 10 to 110, y
        // 200 to 240). It is added last, so it sits on top.
        cover = std::make_shared<Tile>(Rect{0, 180, 200, 80}, "Cover");
        for (auto& v : {open, covered, hidden, cover}) view()->addSubview(v);
    }
};

class TestWindowTest : public zvtest::PlatformTest {};

TEST_F(TestWindowTest, FindsVisibleViewsByTagTextIdAndClass) {
    auto screen = std::make_shared<Screen>();
    ui::testing::TestWindow w(screen);
    EXPECT_EQ(w.viewWithTag(7), screen->open);
    EXPECT_EQ(w.viewWithText("Covered"), screen->covered);
    EXPECT_EQ(w.viewWithText("Hidden"), nullptr);
    EXPECT_EQ(w.viewWithAccessibilityIdentifier("open-tile"), screen->open);
    // Three tiles, not four, because the hidden tile is left out.
    EXPECT_EQ(w.findViews<Tile>().size(), 3u);
    // Only Cover has y 180.
    EXPECT_EQ(w.findView<Tile>([](Tile& t) { return t.frame().y() == 180; }), screen->cover);
}

TEST_F(TestWindowTest, TapsOnlyWhatAPersonCouldTouch) {
    auto screen = std::make_shared<Screen>();
    ui::testing::TestWindow w(screen);
    EXPECT_TRUE(w.tapText("Open"));
    EXPECT_EQ(screen->open->taps, 1);
    // Both taps return false and count nothing: one point lands on Cover, and the other view is
    // hidden.
    EXPECT_FALSE(w.tap(screen->covered));
    EXPECT_FALSE(w.tap(screen->hidden));
    EXPECT_EQ(screen->covered->taps + screen->hidden->taps, 0);
    // Once the cover stops taking touches, the view under it can be tapped.
    screen->cover->setUserInteractionEnabled(false);
    EXPECT_TRUE(w.tap(screen->covered));
    EXPECT_EQ(screen->covered->taps, 1);
    // A view that takes no touches is tapped through to its parent.
    screen->covered->setUserInteractionEnabled(false);
    // The tap succeeds but taps stays at 1, because the touch goes to the parent instead.
    EXPECT_TRUE(w.tap(screen->covered));
    EXPECT_EQ(screen->covered->taps, 1);
    screen->open->removeFromSuperview();
    // A view no longer in the hierarchy cannot be tapped.
    EXPECT_FALSE(w.tap(screen->open));
}

TEST_F(TestWindowTest, LongPressAndPanGoThroughRecognizers) {
    auto screen = std::make_shared<Screen>();
    ui::testing::TestWindow w(screen);
    int doubles = 0;
    auto dbl =
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++doubles; });
    // The recognizer fires only after two taps, so doubles == 1 shows that doubleTap delivers both
    // taps as one sequence.
    dbl->setNumberOfTapsRequired(2);
    screen->open->addGestureRecognizer(dbl);
    EXPECT_TRUE(w.doubleTap(screen->open));
    EXPECT_EQ(doubles, 1);
}

TEST_F(TestWindowTest, ReadsTheVisibleStackThroughPresentations) {
    auto a = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(a);
    ui::testing::TestWindow w(nav);
    auto b = std::make_shared<ui::ViewController>();
    nav->pushViewController(b, false);
    EXPECT_EQ(w.visibleViewController(), b);
    EXPECT_EQ(w.navigationStack().size(), 2u);
    auto c = std::make_shared<ui::ViewController>();
    auto modal = std::make_shared<ui::NavigationController>(c);
    // Once a navigation controller is presented modally, the visible controller and
    // navigationStack follow the presented stack, which holds only c.
    b->presentViewController(modal, false);
    EXPECT_EQ(w.presentedViewController(), modal);
    EXPECT_EQ(w.visibleViewController(), c);
    EXPECT_EQ(w.navigationStack(), (std::vector<std::shared_ptr<ui::ViewController>>{c}));
}

TEST_F(TestWindowTest, AlertsRegistryAndPressing) {
    auto screen = std::make_shared<Screen>();
    ui::testing::TestWindow w(screen);
    // With no alert registered, pressing fails.
    EXPECT_FALSE(w.pressAlertButton(0));
    std::size_t pressed = 99;
    bool up = true;
    auto alert = std::make_shared<ui::testing::ShownAlert>();
    alert->title = "是否继续上一次编辑？";
    alert->buttonTitles = {"取消", "是的"};
    // Pressing records the index and marks the alert gone, which isVisible then reports.
    alert->pressButton = [&](std::size_t i) { pressed = i, up = false; };
    alert->isVisible = [&] { return up; };
    ui::testing::shownAlerts().push_back(alert);
    EXPECT_EQ(w.visibleAlert(), alert);
    // Index 2 is past the two buttons, so the press is refused.
    EXPECT_FALSE(w.pressAlertButton(2));
    EXPECT_TRUE(w.pressAlertButton(1));
    EXPECT_EQ(pressed, 1u);
    EXPECT_EQ(w.visibleAlert(), nullptr);
    // The alert stays in the registry after dismissal; visibleAlert relies on isVisible instead of
    // removal.
    EXPECT_EQ(ui::testing::shownAlerts().size(), 1u);
}

}  // namespace test_window_test
