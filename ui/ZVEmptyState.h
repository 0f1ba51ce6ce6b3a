#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class View;
}

// A list screen's empty state: its views show exactly when the list holds
// nothing. The screen names the views and its list's emptiness once and calls
// follow() after every change of the list (a page loaded, a refresh, an item
// published, received or deleted), not only after loads. Holds the views
// weakly; the screen owns them. Main thread.
class ZVEmptyState {
  public:
    ZVEmptyState() = default;
    ZVEmptyState(std::vector<std::weak_ptr<ui::View>> views, std::function<bool()> isEmpty);

    // Shown when the list is empty, hidden otherwise.
    void follow() const;
    // Hidden whatever the list holds, while something else covers the list.
    void hide() const;

  private:
    void show(bool shown) const;

    std::vector<std::weak_ptr<ui::View>> views_;
    std::function<bool()> isEmpty_;
};
