#include "paid/ZVRewardDetailViewController.h"

ZVRewardDetailViewController::ZVRewardDetailViewController() {
    setTitle("悬赏详情");
    setHidesBottomBarWhenPushed(true);
}

std::shared_ptr<ZVRewardDetailViewController> ZVRewardDetailViewController::initWithRewardId(
    long long rewardId) {
    auto page = std::make_shared<ZVRewardDetailViewController>();
    page->rewardId_ = rewardId;
    return page;
}
