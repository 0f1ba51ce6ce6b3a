#pragma once

#include <memory>

namespace ui {
class ViewController;
class Window;
}  // namespace ui

// The screen the user is looking at: through stacks (their visible screen),
// tab controllers (the selected tab) and presentations.
std::shared_ptr<ui::ViewController> visibleViewController(const ui::Window& window);
std::shared_ptr<ui::ViewController> getVisibleViewControllerFrom(
    const std::shared_ptr<ui::ViewController>& vc);
