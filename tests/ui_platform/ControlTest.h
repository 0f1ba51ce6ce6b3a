#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

namespace zvtest {

// A plain screen in a test window, for placing controls and touching them.
class ScreenTest : public PlatformTest {
  protected:
    void SetUp() override {
        screen = std::make_shared<ui::ViewController>();
        window = std::make_unique<ui::testing::TestWindow>(screen);
    }
    void TearDown() override { window.reset(); }

    ui::View& root() { return *screen->view(); }
    template <class V>
    std::shared_ptr<V> place(std::shared_ptr<V> view) {
        root().addSubview(view);
        window->runUntilIdle();
        return view;
    }
    // One finger's change at a window point.
    void touch(ui::TouchPhase phase, gfx::Point p) {
        window->window()->sendTouches({{touchId, phase, p}});
        window->runUntilIdle();
    }

    std::shared_ptr<ui::ViewController> screen;
    std::unique_ptr<ui::testing::TestWindow> window;
    int touchId = 100;
};

// Names of the control events a control sent, in order. End-on-exit is left
// out unless asked for: a target for it makes a text field resign on return.
inline void recordEvents(ui::Control& control, std::vector<std::string>& log,
                         unsigned events = ~ui::ControlEvents::EditingDidEndOnExit) {
    static const std::pair<unsigned, const char*> kNames[] = {
        {ui::ControlEvents::TouchDown, "down"},
        {ui::ControlEvents::TouchDownRepeat, "downRepeat"},
        {ui::ControlEvents::TouchDragInside, "dragInside"},
        {ui::ControlEvents::TouchDragOutside, "dragOutside"},
        {ui::ControlEvents::TouchDragEnter, "dragEnter"},
        {ui::ControlEvents::TouchDragExit, "dragExit"},
        {ui::ControlEvents::TouchUpInside, "upInside"},
        {ui::ControlEvents::TouchUpOutside, "upOutside"},
        {ui::ControlEvents::TouchCancel, "cancel"},
        {ui::ControlEvents::ValueChanged, "valueChanged"},
        {ui::ControlEvents::EditingDidBegin, "editingBegan"},
        {ui::ControlEvents::EditingChanged, "editingChanged"},
        {ui::ControlEvents::EditingDidEnd, "editingEnded"},
        {ui::ControlEvents::EditingDidEndOnExit, "endOnExit"},
    };
    for (auto [event, name] : kNames)
        if (events & event)
            control.addTarget(
                [&log, name = std::string(name)](ui::Control&) { log.push_back(name); }, event);
}

}  // namespace zvtest
