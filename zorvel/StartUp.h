#pragma once

#include <memory>

namespace ui {
class Window;
}

namespace zorvel {

// Everything the app does before the host shows it: named images from the
// bundle, then the key window with the root screen. Returns the window (the
// caller keeps it for the app's lifetime).
std::shared_ptr<ui::Window> startApplication();

}  // namespace zorvel
