#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include "tests/ui_platform/ControlTest.h"

using gfx::Point;
using gfx::Rect;
using ui::Slider;

namespace {

class SliderTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        slider = place(std::make_shared<Slider>(Rect{20, 100, 228, 31}));
        slider->setMinimumValue(0);
        slider->setMaximumValue(200);
        zvtest::recordEvents(*slider, events, ui::ControlEvents::ValueChanged);
    }
    // The thumb's centre in window coordinates.
    Point thumb() const {
        const Rect b = slider->bounds();
        const Rect t =
            slider->thumbRectForBounds(b, slider->trackRectForBounds(b), slider->value());
        return {20 + t.midX(), 100 + t.midY()};
    }
    std::vector<std::string> events;
    std::shared_ptr<Slider> slider;
};

TEST_F(SliderTest, DraggingTheThumbChangesTheValue) {
    // The thumb travels the track less its own width: 200 points here.
    const Point from = thumb();
    window->drag(from, {from.x + 50, from.y});
    EXPECT_DOUBLE_EQ(slider->value(), 50);
    EXPECT_EQ(events.size(), 10u);  // each step, while continuous
    // Past the end it stops at the maximum.
    window->drag(thumb(), {500, from.y});
    EXPECT_DOUBLE_EQ(slider->value(), 200);
}

TEST_F(SliderTest, NonContinuousTellsOnceAtTheEnd) {
    slider->setContinuous(false);
    const Point from = thumb();
    window->drag(from, {from.x + 100, from.y});
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    EXPECT_EQ(events.size(), 1u);
    // A drag that ends where it began tells nothing.
    window->drag(thumb(), thumb());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(SliderTest, TouchesOffTheThumbDoNothing) {
    window->drag({200, 115}, {100, 115});
    EXPECT_DOUBLE_EQ(slider->value(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SliderTest, ValuesStayInTheRange) {
    slider->setValue(500);
    EXPECT_DOUBLE_EQ(slider->value(), 200);
    slider->setMaximumValue(100);
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    slider->setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    slider->setMinimumValue(150);  // the maximum follows
    EXPECT_DOUBLE_EQ(slider->maximumValue(), 150);
    EXPECT_DOUBLE_EQ(slider->value(), 150);
    EXPECT_TRUE(events.empty());  // changes in code tell nobody
}

TEST_F(SliderTest, ThumbImagesFallBackToNormal) {
    auto normal = gfx::Image::withColor(gfx::Color::red(), {40, 40});
    auto lit = gfx::Image::withColor(gfx::Color::blue(), {40, 40});
    slider->setThumbImage(normal);
    slider->setThumbImage(lit, ui::ControlState::Highlighted);
    EXPECT_EQ(slider->thumbImageForState(ui::ControlState::Disabled), normal);
    EXPECT_EQ(slider->thumbImageForState(ui::ControlState::Highlighted), lit);
    // The image's size is the thumb's.
    const Rect b = slider->bounds();
    EXPECT_DOUBLE_EQ(slider->thumbRectForBounds(b, slider->trackRectForBounds(b), 0).width(), 40);
}

}  // namespace
