#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/ui/TouchDispatcher.h"

namespace host {

// Turns one mouse into one finger: a press begins a touch, motion with the
// button down moves it, the release ends it, and the window losing focus
// cancels it. Each press is a new touch; other buttons pressed meanwhile
// change nothing.
class MouseTouches {
  public:
    std::optional<ui::TouchInput> press(gfx::Point location);
    std::optional<ui::TouchInput> move(gfx::Point location);
    std::optional<ui::TouchInput> release(gfx::Point location);
    std::optional<ui::TouchInput> cancel();
    bool isTouching() const { return down_; }

  private:
    ui::TouchInput input(ui::TouchPhase phase, gfx::Point location) const {
        return {id_, phase, location};
    }

    int id_ = 0;
    bool down_ = false;
    gfx::Point last_;
};

}  // namespace host
