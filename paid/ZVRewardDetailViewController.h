#pragma once

#include <memory>

#include "app/ZVBaseViewController.h"

class ZVRewardModel;

// One reward: its header card, the grid of its entries paged by 20, its
// rules and the join action. Opened by id it loads the reward and the first
// page in one request; opened with a record it loads only the entries.
class ZVRewardDetailViewController : public ZVBaseViewController {
  public:
    explicit ZVRewardDetailViewController(long long rewardId);
    explicit ZVRewardDetailViewController(std::shared_ptr<ZVRewardModel> rewardModel);
    static std::shared_ptr<ZVRewardDetailViewController> initWithRewardId(long long rewardId);
    static std::shared_ptr<ZVRewardDetailViewController> initWithRewardModel(
        std::shared_ptr<ZVRewardModel> rewardModel);

    long long rewardId() const { return rewardId_; }
    // None until given or loaded.
    const std::shared_ptr<ZVRewardModel>& rewardModel() const { return rewardModel_; }
    // Just created by the user: back returns to the reward list (or the root).
    // Set before the screen shows.
    bool isNew() const { return isNew_; }
    void setIsNew(bool isNew) { isNew_ = isNew; }

  private:
    long long rewardId_ = 0;
    std::shared_ptr<ZVRewardModel> rewardModel_;
    bool isNew_ = false;
};
