#pragma once

#include "platform/ui/ViewController.h"

namespace zorvel {

// PLACEHOLDER: the root screen shown until the application shell exists: a
// title, a few lines in Chinese and Latin and the app's logo.
class PlaceholderViewController : public ui::ViewController {
  public:
    PlaceholderViewController();
    void viewDidLoad() override;
};

}  // namespace zorvel
