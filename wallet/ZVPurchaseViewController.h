#pragma once

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the recharge screen: its title and a close button only; no currency packs or
// in-app purchase.
class ZVPurchaseViewController : public ZVBaseViewController {
  public:
    ZVPurchaseViewController();
    void viewDidLoad() override;
};
