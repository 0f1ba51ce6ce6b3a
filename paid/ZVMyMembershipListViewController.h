#pragma once

#include <optional>

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: the member list of one user's channel: its title and uid only; no member rows.
class ZVMyMembershipListViewController : public ZVBaseViewController {
  public:
    explicit ZVMyMembershipListViewController(std::optional<long long> uid);
    std::optional<long long> uid() const { return uid_; }

  private:
    std::optional<long long> uid_;
};
