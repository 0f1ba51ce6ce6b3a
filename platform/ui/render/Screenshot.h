#pragma once

#include <memory>
#include <string>

namespace ui {
class Window;
}

namespace ui::testing {

// Renders the window as it shows now (layout first, status bar and alerts
// on top) and writes it as a PNG, atomically; missing folders are made.
// Scale 0 takes the screen's. False when the file could not be written.
bool screenshot(Window& window, const std::string& path, double scale = 0);
bool screenshot(const std::shared_ptr<Window>& window, const std::string& path, double scale = 0);

}  // namespace ui::testing
