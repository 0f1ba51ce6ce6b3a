/*
 * Tests a switch control placed in a screen fixture: taps flip it and report ValueChanged, changes
 * made from code report nothing, and horizontal drags pick a side while a pan recognizer on the
 * root never begins. Events are counted through the shared events vector that recordEvents fills.
 */
#include "platform/ui/Switch.h"

#include <gtest/gtest.h>

#include "platform/ui/PanGestureRecognizer.h"
#include "tests/ui_platform/ControlTest.h"

using ui::Switch;

namespace {

class SwitchTest : public zvtest::ScreenTest {
  protected:
    std::vector<std::string> events;
};

TEST_F(SwitchTest, TapFlipsAndTellsOnlyForTouches) {
    auto s = place(std::make_shared<Switch>(gfx::Rect{100, 100, 200, 200}));
    // The requested 200×200 is ignored; the switch takes the fixed kWidth×kHeight.
    EXPECT_EQ(s->frame().size, (gfx::Size{Switch::kWidth, Switch::kHeight}));
    zvtest::recordEvents(*s, events, ui::ControlEvents::ValueChanged);
    window->tap(s);
    EXPECT_TRUE(s->isOn());
    window->tap(s);
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(events.size(), 2u);
    // A change made from code adds no event, so the count stays at two.
    s->setOn(true, true);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(SwitchTest, DragChoosesASideAndKeepsThePanFromAbove) {
    int pans = 0;
    // Counts pans that begin on the root; the switch's drags must keep this at zero.
    root().addGestureRecognizer(
        std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& g) {
            if (g.state() == ui::GestureState::Began) ++pans;
        }));
    auto s = place(std::make_shared<Switch>(gfx::Rect{100, 100, 0, 0}));
    zvtest::recordEvents(*s, events, ui::ControlEvents::ValueChanged);
    window->drag({110, 115}, {145, 115});
    EXPECT_TRUE(s->isOn());
    // Dragging toward the side it is already on changes nothing.
    window->drag({110, 115}, {145, 115});
    EXPECT_TRUE(s->isOn());
    window->drag({145, 115}, {105, 115});
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(pans, 0);
}

}  // namespace
