#pragma once

#include <string>
#include <vector>

namespace host {

// How the app is shown, from the command line.
struct HostOptions {
    // No window: run, settle, write screenshots, exit. Also chosen when there
    // is no display.
    bool headless = false;
    std::string screenshotDir = "out";
    // Headless: how long start-up runs before the screenshots.
    double runSeconds = 2;
    // Pixels per point of the window; 0 fits the desktop.
    double scale = 0;
};

struct ParsedOptions {
    HostOptions options;
    bool help = false;
    // Set when the command line is not understood.
    std::string error;
};

// --headless, --screenshot-dir DIR, --run-seconds N, --scale S, --help.
ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string usage(const std::string& program);

// Whether a desktop display is there to open a window on (DISPLAY or
// WAYLAND_DISPLAY set).
bool displayAvailable();

}  // namespace host
