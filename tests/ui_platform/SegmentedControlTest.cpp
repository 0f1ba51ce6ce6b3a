/*
 * Tests a three-segment control placed at (30, 100), 300 by 29, on a test screen, with its
 * value-changed events recorded. Taps go through the window at segment centres converted to window
 * coordinates, so hit testing is part of every tap. Setters called from code are checked to change
 * state without sending events. The tests cover selection, disabled and momentary segments,
 * segment widths, and how the selected index follows inserts and removals.
 */
#include "platform/ui/SegmentedControl.h"

#include <gtest/gtest.h>

#include "tests/ui_platform/ControlTest.h"

using gfx::Rect;
using ui::SegmentedControl;

namespace {

class SegmentedControlTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        control =
            std::make_shared<SegmentedControl>(std::vector<std::string>{"字幕", "变声", "音效"});
        control->setFrame({30, 100, 300, 29});
        place(control);
        zvtest::recordEvents(*control, events, ui::ControlEvents::ValueChanged);
    }
    bool tapSegment(long i) {
        const Rect r = control->rectForSegmentAtIndex(i);
        // Segment rects are in the control's own coordinates; adding the frame origin (30, 100)
        // gives the window point.
        return window->tapAt({30 + r.midX(), 100 + r.midY()});
    }
    std::vector<std::string> events;
    std::shared_ptr<SegmentedControl> control;
};

TEST_F(SegmentedControlTest, TapSelectsAnotherSegmentAndTells) {
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    tapSegment(1);
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    // Tapping the selected segment sends no event, so three taps give two events.
    tapSegment(1);  // already selected
    tapSegment(2);
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(events.size(), 2u);
    control->setSelectedSegmentIndex(0);  // in code: no event
    EXPECT_EQ(events.size(), 2u);
    // 9 is out of range, so no segment is selected.
    control->setSelectedSegmentIndex(9);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(SegmentedControlTest, DisabledSegmentsAndMomentaryControls) {
    // Turns off segment 2 alone; a tap on it neither selects nor tells.
    control->setEnabled(false, 2);
    tapSegment(2);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_TRUE(events.empty());
    control->setMomentary(true);
    long seen = -2;
    control->addTarget(
        [&](ui::Control& c) { seen = static_cast<SegmentedControl&>(c).selectedSegmentIndex(); },
        ui::ControlEvents::ValueChanged);
    tapSegment(0);
    // A momentary control deselects after each tap, so tapping the same segment twice tells both
    // times.
    tapSegment(0);
    EXPECT_EQ(seen, 0);  // the action sees the tapped segment
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(events.size(), 2u);  // a momentary tap always tells
}

TEST_F(SegmentedControlTest, WidthsShareWhatFixedSegmentsLeave) {
    // Segment 0 takes a fixed 100 and the other two share the remaining 200, 100 each.
    control->setWidth(100, 0);
    EXPECT_EQ(control->rectForSegmentAtIndex(0), (Rect{0, 0, 100, 29}));
    EXPECT_EQ(control->rectForSegmentAtIndex(1), (Rect{100, 0, 100, 29}));
    EXPECT_EQ(control->rectForSegmentAtIndex(2), (Rect{200, 0, 100, 29}));
    // With 150 fixed, 300 - 150 = 150 is left, 75 for each of the other two.
    control->setWidth(150, 0);
    EXPECT_DOUBLE_EQ(control->rectForSegmentAtIndex(1).width(), 75);
}

TEST_F(SegmentedControlTest, InsertingAndRemovingKeepsTheSelectedSegment) {
    control->setSelectedSegmentIndex(1);
    // Inserting before the selected segment moves its index from 1 to 2.
    control->insertSegmentWithTitle("新", 0);
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(control->titleForSegmentAtIndex(2), "变声");
    // An index past the end appends; with four segments it lands at index 4.
    control->insertSegmentWithTitle("尾", 99);
    EXPECT_EQ(control->titleForSegmentAtIndex(4), "尾");
    control->removeSegmentAtIndex(0);
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    // Removing the selected segment leaves none selected; three segments remain.
    control->removeSegmentAtIndex(1);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    EXPECT_EQ(control->numberOfSegments(), 3);
}

}  // namespace
