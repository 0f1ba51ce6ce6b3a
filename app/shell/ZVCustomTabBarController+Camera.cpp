// TEMPORARY (not committed): until the camera folder lands.
#include "app/shell/ZVCustomTabBarController.h"
std::shared_ptr<ui::ViewController> ZVCustomTabBarController::makeCameraViewController() {
    return std::make_shared<ZVBaseViewController>();
}
void ZVCustomTabBarController::openCameraNotification(const foundation::Notification&) {}
void ZVCustomTabBarController::openCameraForRewardNotification(const foundation::Notification&) {}
void ZVCustomTabBarController::showRemixDraftTip() {}
void ZVCustomTabBarController::alertViewClickedButtonAtIndex(ui::AlertView&, long) {}
