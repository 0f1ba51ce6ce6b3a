#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the billboard screen of one type: its title only; no ranked user list.
class ZVBillboardViewController : public ZVBaseViewController {
  public:
    // 1 popularity, 2 newcomers.
    explicit ZVBillboardViewController(long long billboardType);
    long long billboardType() const { return type_; }

  private:
    long long type_;
};
