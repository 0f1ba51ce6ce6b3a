#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostOptions.h"

namespace ui {
class Window;
}

namespace host {

// Shows what the app put on screen (a window made key and visible) until
// the person closes the window, or, headless, for the options' run time
// followed by screenshots. Either way the app ends through the
// application's will-terminate path. Returns the process's exit status.
int run(const HostOptions& options);

// Headless: runs the main run loop for the run time, lets start-up settle,
// writes the screenshots and returns 0 (1 when nothing is shown or a file
// could not be written).
int runHeadless(const HostOptions& options);

// The bottom-most visible window; windows opened after it (alerts) lie
// above it and are drawn with it.
std::shared_ptr<ui::Window> shownWindow();

// Turns the main run loop until no work waits and nothing moves, for at
// most maxSeconds of its clock.
void settle(double maxSeconds);

// PNGs of what is shown, into the folder: "start.png", then, when the
// screen is a tab bar controller, "tab-N.png" for each other tab (N from 1)
// with the first tab selected again afterwards. Returns the files written;
// empty when nothing is shown or writing failed.
std::vector<std::string> writeScreenshots(const std::string& folder, double scale = 0);

// The application's will-terminate path, then the work it posted.
void terminateApplication();

}  // namespace host
