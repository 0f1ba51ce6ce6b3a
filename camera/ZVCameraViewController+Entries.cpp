#include "app/ZVLocalStorage.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVRemix.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "settings/LoginViewController.h"

ZVCameraViewController::ZVCameraViewController() {
    setTitle("录视频");
}

std::shared_ptr<ZVCameraViewController> ZVCameraViewController::initWithRemix(
    std::shared_ptr<ZVRemix> remix) {
    auto camera = std::make_shared<ZVCameraViewController>();
    camera->isInitWithRemix_ = remix != nullptr;
    camera->remix_ = std::move(remix);
    return camera;
}

std::shared_ptr<ZVCameraViewController> ZVCameraViewController::initWithRewardId(
    std::optional<long long> rewardId) {
    auto camera = std::make_shared<ZVCameraViewController>();
    camera->rewardId_ = rewardId;
    return camera;
}

void ZVCameraViewController::setUpNewUserGuide() {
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

void ZVCameraViewController::initDataWithRemix() {}
void ZVCameraViewController::closeButtonPressed() {}
void ZVCameraViewController::alertViewClickedButtonAtIndex(ui::AlertView&, long) {}
void ZVCameraViewController::exit(bool) {}
void ZVCameraViewController::clearAll() {}
void ZVCameraViewController::initNewUserGuideTip() {}
void ZVCameraViewController::changeTipAction() {}
void ZVCameraViewController::uploadVideo() {}
void ZVCameraViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController&, const ui::PickedMediaInfo&) {}
void ZVCameraViewController::imagePickerControllerDidCancel(ui::ImagePickerController&) {}
void ZVCameraViewController::exportAction(const std::string&) {}
void ZVCameraViewController::exportToFile(const std::string&, std::function<void()>,
                                          std::function<void()> error) {
    if (error) error();
}
std::string ZVCameraViewController::exportPath() {
    return outputPath_.value_or("");
}
std::string ZVCameraViewController::exportURL() {
    return exportPath();
}
void ZVCameraViewController::updateExportDisplay() {}
