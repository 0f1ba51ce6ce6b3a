#include "camera/ZVCameraViewController.h"

ZVCameraViewController::ZVCameraViewController() {
    setTitle("录视频");
}

std::shared_ptr<ZVCameraViewController> ZVCameraViewController::initWithRemix(
    std::shared_ptr<ZVRemix> remix) {
    auto camera = std::make_shared<ZVCameraViewController>();
    camera->remix_ = std::move(remix);
    return camera;
}

std::shared_ptr<ZVCameraViewController> ZVCameraViewController::initWithRewardId(
    std::optional<long long> rewardId) {
    auto camera = std::make_shared<ZVCameraViewController>();
    camera->rewardId_ = rewardId;
    return camera;
}
