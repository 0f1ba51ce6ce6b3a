#include "camera/ZVCameraViewController.h"

#include "app/ZVLocalStorage.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "settings/LoginViewController.h"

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

void ZVCameraViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    if (!isNewUserGuide_) return;
    std::weak_ptr<ZVCameraViewController> weak =
        std::static_pointer_cast<ZVCameraViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("跳过", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->skipNewUserGuide();
        }));
}

void ZVCameraViewController::skipNewUserGuide() {
    ZVLocalStorage::hiddenNewUserGuide();
    auto login = std::make_shared<LoginViewController>();
    login->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(login, false);
}
