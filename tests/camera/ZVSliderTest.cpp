/*
 * Tests a time slider that places its handle by value over a 310-point travel, shows the value as
 * minutes:seconds.hundredths, reports drags to a delegate, and draws marks on both its bar and its
 * fill. The fixture adds one slider to a test window's view and attaches a recording delegate.
 * Each test then drives the slider through setters or simulated pans. It reads back subview
 * frames, label text and the sequence of delegate calls.
 */
#include "camera/ZVSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CameraTestSupport.h"

namespace {

// A 335 × 45 slider: the handle is 25 wide, so it travels over 310 points.
constexpr double kWidth = 335;
// Handle minX follows kTravel × value / maximum; for example, 75.5 of 100 puts it at 310 × 0.755 =
// 234.05.
constexpr double kTravel = 310;

// The calls vector keeps every delegate call in order, so tests can check that "begin" comes first
// and "end" last. Values holds one entry per "sliding" call. onSliding runs after each value is
// stored, which lets a test act in the middle of a drag.
struct Recorder : ZVSliderDelegate {
    std::vector<std::string> calls;
    std::vector<double> values;
    std::function<void()> onSliding;
    void slideBegin(ZVSlider&) override { calls.push_back("begin"); }
    void slideEnd(ZVSlider&) override { calls.push_back("end"); }
    void sliding(ZVSlider&, double value) override {
        calls.push_back("sliding");
        values.push_back(value);
        if (onSliding) onSliding();
    }
};

class SliderTest : public zvtest::PlatformTest {
  protected:
    SliderTest() {
        // Subview frames are checked relative to the slider, so the handle starts at x 0 whatever
        // the slider's own origin.
        slider = std::make_shared<ZVSlider>(gfx::Rect{20, 300, kWidth, 45});
        controller->view()->addSubview(slider);
        slider->setDelegate(recorder);
    }

    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    ui::testing::TestWindow window{controller};
    std::shared_ptr<ZVSlider> slider;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(SliderTest, ANewSliderShowsZeroAndNoTotal) {
    EXPECT_EQ(slider->labelCurrentTime()->text(), "00:00.00");
    EXPECT_EQ(slider->labelTotalTime()->text(), "");
    EXPECT_EQ(slider->buttonHandle()->frame(), (gfx::Rect{0, 10, 25, 25}));
    EXPECT_EQ(slider->viewBar()->frame(), (gfx::Rect{0, 14, kWidth, 17}));
    EXPECT_DOUBLE_EQ(slider->viewFill()->frame().height(), 7);
}

// Values clamp both ways; labels take whole milliseconds, then hundredths.
TEST_F(SliderTest, ValuesClampAndReadAsMinutesSecondsHundredths) {
    struct Case {
        double minimum, maximum, value, expected;
        const char* label;
        double handleX;
    };
    // The cases share one slider, so each one's minimum and maximum carry over to the next. Case
    // {5, 60, 1} is raised to the minimum 5, yet the handle sits at 310 × 5 / 60 ≈ 25.83. So
    // position divides by maximum alone, not by the range. Case 0.009 s is 9 ms, which is zero
    // hundredths.
    const Case cases[] = {
        {0, 100, 75.5, 75.5, "01:15.50", kTravel * 0.755},
        {0, 100, 0.009, 0.009, "00:00.00", kTravel * 0.00009},
        {0, 60, 90, 60, "01:00.00", kTravel},
        {5, 60, 1, 5, "00:05.00", kTravel * 5 / 60},
        {0, 60, -3, 0, "00:00.00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        slider->setMinimumValue(c.minimum);
        slider->setMaximumValue(c.maximum);
        slider->setValue(c.value);
        EXPECT_DOUBLE_EQ(slider->value(), c.expected);
        EXPECT_EQ(slider->labelCurrentTime()->text(), c.label);
        EXPECT_NEAR(slider->buttonHandle()->frame().minX(), c.handleX, 1e-9);
        // The fill runs under the handle's ring.
        EXPECT_NEAR(slider->viewFill()->frame().maxX(), c.handleX + 10, 1e-9);
    }
    // The last case left the maximum at 60, so the total label reads one minute.
    EXPECT_EQ(slider->labelTotalTime()->text(), "01:00.00");
    // Setting minimum, maximum or value never calls the delegate.
    EXPECT_TRUE(recorder->calls.empty());
}

// Drags past either end stop there and report exactly 0 or the maximum.
TEST_F(SliderTest, DragsReportEveryStepAndStopAtTheEnds) {
    struct Case {
        double start, offset, expected;
    };
    // A 400-point drag overshoots the 310-point travel either way. Case {0, 155} is half the
    // travel, so 30 of 60.
    const Case cases[] = {{30, 400, 60}, {30, -400, 0}, {0, kTravel / 2, 30}};
    for (const auto& c : cases) {
        recorder->calls.clear();
        recorder->values.clear();
        slider->setMaximumValue(60);
        slider->setValue(c.start);
        ASSERT_TRUE(window.pan(slider->buttonHandle(), {c.offset, 0}));
        EXPECT_NEAR(slider->value(), c.expected, 1e-9);
        ASSERT_FALSE(recorder->values.empty());
        // The last reported value is compared exactly: end stops report the bound itself, not a
        // near value.
        EXPECT_EQ(recorder->values.back(), c.expected);
        // At least one "sliding" call sits between "begin" and "end".
        ASSERT_GE(recorder->calls.size(), 3u);
        EXPECT_EQ(recorder->calls.front(), "begin");
        EXPECT_EQ(recorder->calls.back(), "end");
    }
}

TEST_F(SliderTest, ACancelledPanTellsNobody) {
    slider->setMaximumValue(60);
    // Disabling the handle's first recognizer after the first reported value cancels the pan. No
    // further "sliding" and no "end" follow, and the value stays where that first report left it.
    auto pan = slider->buttonHandle()->gestureRecognizers().front();
    recorder->onSliding = [&] {
        if (recorder->values.size() == 1) pan->setEnabled(false);
    };
    window.pan(slider->buttonHandle(), {200, 0});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "sliding"}));
    EXPECT_DOUBLE_EQ(slider->value(), recorder->values.front());
}

TEST_F(SliderTest, MarksAreReadInPairsAndReplaceEarlierOnes) {
    slider->setMaximumValue(60);
    struct Case {
        std::vector<double> marks;
        std::size_t count;
    };
    // Marks are (start, length) pairs, so a trailing odd entry is dropped. Four numbers give two
    // marks, three give one. Each call replaces the previous marks, and every mark adds one view
    // to the bar and one to the fill.
    const Case cases[] = {{{2.0, 1.5, 10.0, 0.5}, 2}, {{2.0, 1.5, 10.0}, 1}, {{}, 0}};
    for (const auto& c : cases) {
        slider->setArrayMark(c.marks);
        EXPECT_EQ(slider->viewFill()->subviews().size(), c.count);
        EXPECT_EQ(slider->viewBar()->subviews().size(), c.count);
    }
    slider->setArrayMark({6.0, 3.0});
    // Both halves lie at one place on screen: R × start / max + border.
    const gfx::Rect onBar = slider->viewBar()->subviews().front()->frame();
    // 310 × 6 / 60 + 5 = 36 on the bar, with a width of 310 × 3 / 60 = 31. The fill's copy sits at
    // 31, without the border.
    EXPECT_NEAR(onBar.minX(), kTravel * 6 / 60 + 5, 1e-4);
    EXPECT_NEAR(onBar.width(), kTravel * 3 / 60, 1e-4);
    EXPECT_NEAR(slider->viewFill()->subviews().front()->frame().minX(), kTravel * 6 / 60, 1e-4);
}

}  // namespace
