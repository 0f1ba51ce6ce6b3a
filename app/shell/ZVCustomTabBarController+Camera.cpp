/*
 * Opens the camera flow from the tab shell: the plain recorder, a draft reopened where it was
 * left, or a reward recording, each tagged kCameraTag and presented in a navigation controller.
 * showRemixDraftTip asks the remix manager for the latest draft into remix_ and offers it in an
 * alert, deferred to viewDidAppear while the shell is off screen. The alert's answer either
 * retires the draft or loads its items and posts the open-camera notification that
 * openCameraNotification answers.
 */
#include "account/AccountManager.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoPublishOpener.h"
#include "platform/foundation/FileManager.h"
#include "publish/ZVVideoPublishViewController.h"

namespace {

// A draft longer than this opens in the editor, over the camera.
constexpr double kEditorFromSeconds = 6;
// What the openers mark the record screen with.
constexpr long long kCameraTag = 4;

// The library video a draft without recorded clips was saved with, while its file is there.
std::optional<std::string> importedVideo(const std::shared_ptr<ZVRemix>& remix) {
    // A draft with any recorded clip never counts as imported, even when an import path is stored.
    if (!remix || !remix->videos().empty()) return std::nullopt;
    const auto& path = remix->importedVideoPath();
    if (!path || !foundation::FileManager::fileExists(*path)) return std::nullopt;
    return path;
}

}  // namespace

std::shared_ptr<ui::ViewController> ZVCustomTabBarController::makeCameraViewController() {
    auto camera = std::make_shared<ZVCameraViewController>();
    camera->setTag(kCameraTag);
    return camera;
}

void ZVCustomTabBarController::registerVideoPublishScreen() {
    setVideoPublishScreenMaker(
        [](const std::string& videoFilePath,
           std::shared_ptr<ZVRemix> remix) -> std::shared_ptr<ui::ViewController> {
            return std::make_shared<ZVVideoPublishViewController>(videoFilePath, std::move(remix));
        });
}

void ZVCustomTabBarController::openCameraNotification(
    const foundation::Notification& notification) {
    // A null remix still opens the camera; both draft checks below are then false.
    auto remix = notification.object.as<ZVRemix>();
    auto camera = ZVCameraViewController::initWithRemix(remix);
    camera->setTag(kCameraTag);
    auto nav = std::make_shared<ZVBaseNavigationController>(camera);
    // Length wins over import: a draft over six seconds opens in the editor even when it came from
    // the library. Both screens are pushed without animation, so the camera sits beneath them.
    if (remix && remix->getTotalTime().seconds() > kEditorFromSeconds)
        nav->pushViewController(std::make_shared<ZVVideoEditViewController>(remix), false);
    else if (auto video = importedVideo(remix))
        // A draft made from a library video goes on where it was saved, as right after the import.
        nav->pushViewController(std::make_shared<ZVVideoPublishViewController>(*video, remix),
                                false);
    presentViewController(nav, true);
}

void ZVCustomTabBarController::openCameraForRewardNotification(
    const foundation::Notification& notification) {
    std::optional<long long> rewardId;
    // An absent or non-integer object leaves rewardId empty.
    if (const auto* id = notification.object.valueAs<long long>()) rewardId = *id;
    auto camera = ZVCameraViewController::initWithRewardId(rewardId);
    camera->setTag(kCameraTag);
    presentViewController(std::make_shared<ZVBaseNavigationController>(camera), true);
}

void ZVCustomTabBarController::showRemixDraftTip() {
    // Signed-out users are never offered a draft.
    if (!AccountManager::sharedAccountManager().isLogined()) return;
    ZVRemixManager::sharedInstance().queryLatestRemixDraft(
        [this](std::shared_ptr<ZVRemix> remix) { remix_ = std::move(remix); });
    // Status 1 marks a declined draft, so it is not offered again.
    if (!remix_ || remix_->status() == 1) return;
    auto alert = std::make_shared<ui::AlertView>("是否继续上一次编辑？", "",
                                                 std::weak_ptr<ui::AlertViewDelegate>(self()),
                                                 "取消", std::vector<std::string>{"是的"});
    // The shell loads before its window is on screen; the prompt waits for it.
    if (view()->window())
        alert->show();
    else
        pendingDraftTip_ = alert;
}

void ZVCustomTabBarController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    // Moving out of pendingDraftTip_ leaves it empty, so a deferred prompt shows at most once,
    // while the pending channel is retried on every appearance.
    if (auto alert = std::move(pendingDraftTip_)) alert->show();
    gotoPendingChannel();
}

void ZVCustomTabBarController::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    auto remix = remix_;
    if (!remix) return;
    // Index 0 is the cancel button and 1 the single other button; any other index does nothing.
    if (buttonIndex == 0) {
        // Declined: never offered again.
        remix->setStatus(1);
        remix->updateRemixDraft();
    } else if (buttonIndex == 1) {
        // The notification is posted only after the draft's items are loaded, and it carries the
        // same remix as its object.
        ZVRemixManager::sharedInstance().queryRemixDraftItemforRemix(remix, [remix] {
            foundation::NotificationCenter::defaultCenter().post(
                kOpenCameraViewControllerNotification, remix);
        });
    }
}
