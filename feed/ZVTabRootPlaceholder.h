#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

// PLACEHOLDER: what the square, channel list and discovery roots share until they are built: a
// title, an empty list and the scroll back to its top on "ScrollToTop" for the tab's index.
class ZVTabRootPlaceholder : public ZVBaseViewController {
  public:
    ZVTabRootPlaceholder(std::string title, std::size_t tabIndex);
    void viewDidLoad() override;
    // The empty list (none before the view loads).
    const std::shared_ptr<ui::ScrollView>& listView() const { return list_; }

  private:
    std::shared_ptr<ui::ScrollView> list_;
    foundation::NotificationCenter::Token scrollToTop_;
};
