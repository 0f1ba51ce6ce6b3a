/*
 * Handles the shell's publish menu and the posts that come back from it. publishAction opens a
 * composer chosen by the button's tag, each composer's delegate callback hands the content to the
 * post-channel manager, and gotoChannelAfterPublishing then leads to the default channel. That
 * jump waits in pendingChannel_ until nothing is presented over the shell. It is tied to the
 * sign-in ticket at publish time and dropped if that sign-in is gone. gotoChannel also serves two
 * notifications, switching to tab 1 and posting the enter-channel notification on two later
 * main-queue turns, each rechecking the sign-in.
 */
#include <utility>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "ui/UIImage+Extensions.h"
#include "ui/ZVPermissionTool.h"

namespace {

constexpr const char* kPickerSourceButtons[] = {"拍照", "从相册中选取"};

}  // namespace

// Empty when no user record is loaded or the record has no default channel; the publish calls
// still receive the empty value.
std::optional<long long> ZVCustomTabBarController::defaultChannelId() {
    auto me = AccountManager::sharedAccountManager().myInfo();
    return me ? me->defaultChannelId : std::nullopt;
}

void ZVCustomTabBarController::presentInNavigation(
    const std::shared_ptr<ui::ViewController>& screen, bool closesMenu) {
    auto nav = std::make_shared<ZVBaseNavigationController>(screen);
    std::function<void()> completion;
    // With closesMenu, the shell's hiddenViewForOperation runs once the presentation completes,
    // and only if the shell still exists.
    if (closesMenu) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        completion = [weak] {
            if (auto shell = std::static_pointer_cast<ZVCustomTabBarController>(weak.lock()))
                shell->hiddenViewForOperation();
        };
    }
    presentViewController(nav, true, std::move(completion));
}

void ZVCustomTabBarController::publishAction(ui::Button& sender) {
    auto& analytics = kits::Analytics::shared();
    // The case comes from the button's tag; any other tag does nothing and logs no event.
    switch (sender.tag()) {
        case Video:
            presentInNavigation(makeCameraViewController(), true);
            analytics.event("try_video");
            break;
        case Voice: {
            auto screen = std::make_shared<ZVPublishAudioViewController>();
            screen->setDelegate(self());
            presentInNavigation(screen, true);
            analytics.event("try_audio");
            break;
        }
        case Text: {
            auto screen = std::make_shared<ZVPublishTextViewController>();
            screen->setDelegate(self());
            presentInNavigation(screen, true);
            analytics.event("try_words");
            break;
        }
        // Photo opens a source sheet instead of a screen, and its event is logged before any
        // choice is made.
        case Photo:
            selectPhotoAction();
            analytics.event("try_pic");
            break;
        case Album: {
            // The picker is limited to 30 photos and no video.
            auto picker = std::make_shared<QamuAssetsPickerController>(1);
            picker->setMaximumNumberOfSelectionPhoto(30);
            picker->setMaximumNumberOfSelectionVideo(0);
            picker->setDelegate(self());
            presentInNavigation(picker, true);
            analytics.event("try_album");
            break;
        }
        default:
            break;
    }
}

void ZVCustomTabBarController::selectPhotoAction() {
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::weak_ptr<ui::ActionSheetDelegate>(self()), "取消", std::nullopt,
        std::vector<std::string>(std::begin(kPickerSourceButtons), std::end(kPickerSourceButtons)));
    sheet->showInView(view());
}

void ZVCustomTabBarController::actionSheetClickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    if (buttonIndex == 0) {
        // Without a usable camera the choice does nothing; the front camera is used when there is
        // one.
        if (!ZVPermissionTool::isCameraAvailable() ||
            !ZVPermissionTool::doesCameraSupportTakingPhotos())
            return;
        picker->setSourceType(ui::ImagePickerController::SourceType::Camera);
        if (ZVPermissionTool::isFrontCameraAvailable())
            picker->setCameraDevice(ui::ImagePickerController::CameraDevice::Front);
    } else if (buttonIndex == 1) {
        if (!ZVPermissionTool::isPhotoLibraryAvailable()) return;
        picker->setSourceType(ui::ImagePickerController::SourceType::PhotoLibrary);
    } else {
        return;
    }
    // Only still images may be picked, from either source.
    picker->setMediaTypes({ZVPermissionTool::kMediaTypeImage});
    picker->setDelegate(self());
    presentViewController(picker, true);
}

void ZVCustomTabBarController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    auto image = info.originalImage;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The picture screen is presented from the dismissal's completion, so the picker is already
    // off the shell; a shell released meanwhile presents nothing. The image is turned upright with
    // fixOrientation first.
    picker.dismissViewController(false, [weak, image] {
        auto shell = std::static_pointer_cast<ZVCustomTabBarController>(weak.lock());
        if (!shell) return;
        auto screen =
            std::make_shared<ZVPublichPictureForMembershipViewController>(fixOrientation(image));
        screen->setDelegate(shell);
        shell->presentInNavigation(screen, true);
    });
}

void ZVCustomTabBarController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
}

// ---- Finished posts: to the post-channel manager, then into the channel.

unsigned long ZVCustomTabBarController::onPublishAudio(ZVBaseViewController&,
                                                       const std::string& recordFilePath,
                                                       std::int64_t recordDuration) {
    // The manager and the jump both take the default channel; the return value is always 0.
    ZVPostChannelManager::sharedInstance().publishVoice(recordFilePath, recordDuration,
                                                        defaultChannelId());
    gotoChannelAfterPublishing(defaultChannelId());
    return 0;
}

// The picture screen reports from a background queue; the manager and the
// shell are main-thread state, so the hand-off moves there first.
void ZVCustomTabBarController::onPublichPicture(ZVPublichPictureForMembershipViewController&,
                                                const std::string& resourcePath,
                                                const std::string& content, gfx::Size resourceSize,
                                                bool forMembership) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    foundation::DispatchQueue::main().async(
        [weak, resourcePath, content, resourceSize, forMembership] {
            // The post is made even if the shell is gone; only the channel jump needs it.
            auto shell = std::static_pointer_cast<ZVCustomTabBarController>(weak.lock());
            ZVPostChannelManager::sharedInstance().publishPicture(
                resourcePath, content, defaultChannelId(), resourceSize.width, resourceSize.height,
                forMembership);
            if (shell) shell->gotoChannelAfterPublishing(defaultChannelId());
        });
}

void ZVCustomTabBarController::onPublishText(ZVPublishTextViewController&,
                                             const std::string& text) {
    ZVPostChannelManager::sharedInstance().publishText(text, defaultChannelId());
    gotoChannelAfterPublishing(defaultChannelId());
}

void ZVCustomTabBarController::didFinishEditAlbumPhoto(const std::vector<std::string>& photoPaths,
                                                       const std::string& title,
                                                       std::optional<long long> price,
                                                       const std::string& coverPath) {
    // Each path becomes a photo model with only photoPath set, in the given order.
    std::vector<std::shared_ptr<ZVPostPhotoModel>> photos;
    for (const auto& path : photoPaths) {
        auto photo = std::make_shared<ZVPostPhotoModel>();
        photo->photoPath = path;
        photos.push_back(std::move(photo));
    }
    ZVPostChannelManager::sharedInstance().publishAlbum(photos, title, price, coverPath,
                                                        defaultChannelId());
    gotoChannelAfterPublishing(defaultChannelId());
}

// The composing screen closes itself right after handing over (the picture
// screen a turn later); its dismissal brings the shell back on screen.
void ZVCustomTabBarController::gotoChannelAfterPublishing(std::optional<long long> channelId) {
    // A newer publish replaces an older pending jump. The sign-in ticket is taken now, so the jump
    // is dropped if credentialsFor no longer finds that ticket when it runs.
    pendingChannel_ =
        PendingChannel{AccountManager::sharedAccountManager().signInTicket(), channelId};
    // While a composer is still presented, the jump waits for viewDidAppear, which calls
    // gotoPendingChannel.
    if (!presentedViewController()) gotoPendingChannel();
}

void ZVCustomTabBarController::gotoPendingChannel() {
    // std::exchange clears the pending jump before it is checked, so each one is tried at most
    // once.
    auto pending = std::exchange(pendingChannel_, std::nullopt);
    if (!pending || !AccountManager::sharedAccountManager().credentialsFor(pending->owner)) return;
    gotoChannel(pending->channelId);
}

void ZVCustomTabBarController::gotoChannel(std::optional<long long> channelId) {
    auto& account = AccountManager::sharedAccountManager();
    // The user record outlives a sign-out: a channel page opened from it
    // would cover the sign-in gate.
    if (!channelId || !account.isLogined()) return;
    const auto owner = account.signInTicket();
    // The check captures the ticket rather than the account, so it fails once that sign-in ends.
    auto stillSignedIn = [owner] {
        return AccountManager::sharedAccountManager().credentialsFor(owner).has_value();
    };
    foundation::UserInfo info{{"channel_id", *channelId}};
    // The channel model is attached only when the manager already has it; the channel id is always
    // sent.
    if (auto channel = ZVPostChannelManager::sharedInstance().getChannelModelById(channelId))
        info.set("channel_model", channel);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Two main-queue turns: the first selects tab 1, the channel list, and the second posts the
    // enter-channel notification, so the post comes after the tab switch rather than in the same
    // turn. The post is made even if the shell was released.
    foundation::DispatchQueue::main().async([weak, info, stillSignedIn] {
        if (!stillSignedIn()) return;
        if (auto shell = std::static_pointer_cast<ZVCustomTabBarController>(weak.lock());
            shell && shell->selectedIndex() != 1)
            shell->setSelectedIndex(1);
        foundation::DispatchQueue::main().async([info, stillSignedIn] {
            if (!stillSignedIn()) return;
            foundation::NotificationCenter::defaultCenter().post(
                kZVNotificationEnterChannelInChannelListViewController, {}, info);
        });
    });
}

namespace {

std::optional<long long> channelIdOf(const foundation::Notification& notification) {
    // A missing key gives no channel, which gotoChannel ignores.
    if (!notification.userInfo.contains("channel_id")) return std::nullopt;
    return notification.userInfo.integerValue("channel_id");
}

}  // namespace

void ZVCustomTabBarController::videoPublishNotification(
    const foundation::Notification& notification) {
    // An empty user info is ignored; one without channel_id reaches gotoChannel with no id and
    // stops there.
    if (notification.userInfo.empty()) return;
    gotoChannel(channelIdOf(notification));
}

void ZVCustomTabBarController::toRootViewAndGotoChannel(
    const foundation::Notification& notification) {
    if (notification.userInfo.empty()) return;
    // The selected tab is popped to its root without animation before the jump; a tab that is not
    // a navigation controller is left as is.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController()))
        nav->popToRootViewController(false);
    gotoChannel(channelIdOf(notification));
}
