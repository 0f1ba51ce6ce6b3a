#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"

// PLACEHOLDER: a reward's detail page: its title and reward id only; no detail, entry grid or
// voting.
class ZVRewardDetailViewController : public ZVBaseViewController {
  public:
    static std::shared_ptr<ZVRewardDetailViewController> initWithRewardId(long long rewardId);
    ZVRewardDetailViewController();

    long long rewardId() const { return rewardId_; }

  private:
    long long rewardId_ = 0;
};
