#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui::testing {

// An alert or action sheet as it was shown: what it said, its buttons in
// index order, and how to press one. Alert presentation pushes a record here.
struct ShownAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttonTitles;
    // Presses the button with the index, as a person would.
    std::function<void(std::size_t index)> pressButton;
    // Whether it is still on screen.
    std::function<bool()> isVisible;
};

// Every alert shown since the last clear, oldest first.
std::vector<std::shared_ptr<ShownAlert>>& shownAlerts();
void clearShownAlerts();
// The newest alert still on screen.
std::shared_ptr<ShownAlert> visibleAlert();

}  // namespace ui::testing
