#pragma once

#include "platform/graphics/Geometry.h"

namespace ui {
class Window;
}

namespace host {

// Points the content moves per wheel notch (about three rows of a list).
inline constexpr double kWheelNotch = 40;

// A wheel turned over a point of the window (notches; y positive away from
// the person, x positive to the right): the scroll view under it shows what
// lies that way. Returns whether one moved.
bool scrollWheel(ui::Window& window, gfx::Point point, double notchesX, double notchesY);

// A trackpad pinch (or Ctrl with the wheel) over a point of the window: the
// zooming scroll view under it scales by the factor about that point.
// Returns whether one zoomed.
bool magnify(ui::Window& window, gfx::Point point, double factor);

// A press on the visible status bar scrolls the screen's list to the top, as
// a tap there does on the phone; such a press is no touch for the app.
// Returns whether the point is on the status bar.
bool pressStatusBar(ui::Window& window, gfx::Point point);

}  // namespace host
