#pragma once

#include <functional>
#include <optional>

#include "platform/host/HostOptions.h"

namespace gfx {
class BitmapSurface;
}

namespace host {

// The desktop window (SDL2): 375 × 667 points at a scale that fits the
// desktop, drawing what is shown at up to 60 frames a second when something
// changed, with the mouse as a finger, the wheel scrolling, typing into the
// first responder and the clipboard shared. Focus makes the app active;
// losing it sends the app to the background. Closing the window ends the
// app. None when no window could be opened.
std::optional<int> runWindowed(const HostOptions& options);

// A frame as the window presented it, for a watcher.
struct PresentedFrame {
    const gfx::BitmapSurface& pixels;
    double time;  // the run loop's
    // A click at a point of the screen (in points), through the desktop's
    // event queue as the mouse's: handled before the next frame.
    std::function<void(double x, double y)> click;
};
// Sees each presented frame; answering false closes the window.
using FrameWatch = std::function<bool(const PresentedFrame& frame)>;
// The same window and run loop, frames watched, without ending the app
// afterwards (tests drive the window this way).
std::optional<int> showInWindow(const HostOptions& options, const FrameWatch& watch);

}  // namespace host
