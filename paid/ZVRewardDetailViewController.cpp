#include "paid/ZVRewardDetailViewController.h"

#include "paid/ZVRewardModel.h"

ZVRewardDetailViewController::ZVRewardDetailViewController(long long rewardId)
    : rewardId_(rewardId) {
    setTitle("悬赏话题");
    setHidesBottomBarWhenPushed(true);
}

ZVRewardDetailViewController::ZVRewardDetailViewController(
    std::shared_ptr<ZVRewardModel> rewardModel)
    : ZVRewardDetailViewController(rewardModel ? rewardModel->rewardId.value_or(0) : 0) {
    rewardModel_ = std::move(rewardModel);
}

std::shared_ptr<ZVRewardDetailViewController> ZVRewardDetailViewController::initWithRewardId(
    long long rewardId) {
    return std::make_shared<ZVRewardDetailViewController>(rewardId);
}

std::shared_ptr<ZVRewardDetailViewController> ZVRewardDetailViewController::initWithRewardModel(
    std::shared_ptr<ZVRewardModel> rewardModel) {
    return std::make_shared<ZVRewardDetailViewController>(std::move(rewardModel));
}
