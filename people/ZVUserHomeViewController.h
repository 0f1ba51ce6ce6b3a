#pragma once

#include <optional>

#include <memory>

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the user home page: the two initialisers and the title only; no channel,
// album or tag rows, and no album-photo deletion on the observer bus.
class ZVUserHomeViewController : public ZVBaseViewController {
  public:
    // The signed-in user's own page, for the fourth tab (the tab bar stays).
    static std::shared_ptr<ZVUserHomeViewController> initForMyPersonalCenter();
    bool isMyPersonalCenter() const { return myPersonalCenter_; }
    // Another user's page, pushed over a hidden tab bar.
    static std::shared_ptr<ZVUserHomeViewController> initWithUid(std::optional<long long> uid);
    std::optional<long long> uid() const { return uid_; }

    ZVUserHomeViewController();

  private:
    bool myPersonalCenter_ = false;
    std::optional<long long> uid_;
};
