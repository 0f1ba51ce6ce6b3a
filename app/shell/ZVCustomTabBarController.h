#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "publish/ZVPublichPictureForMembershipViewController.h"
#include "publish/ZVPublishAudioViewController.h"
#include "publish/ZVPublishTextViewController.h"
#include "publish/picker/QamuAssetsPickerController.h"

class ZVRemix;

// Notifications the shell observes and posts.
inline constexpr const char* kOpenCameraViewControllerNotification = "OpenCameraViewController";
inline constexpr const char* kOpenCameraForRewardViewControllerNotification =
    "OpenCameraForRewardViewController";
inline constexpr const char* kNotificationVideoPublish = "NotificationVideoPublish";
inline constexpr const char* kShowChannelBadgeNotification = "ShowChannelBadge";
inline constexpr const char* kNotificationGotoChannel = "NotificationGotoChannel";

// The window's root: a tab controller whose system tab bar stays hidden. It
// draws its own footer of four tab buttons with a gap in the middle, and over
// the gap a centre button that opens the publish menu, five choices on an arc
// over a dark overlay. It is also the hub through which posts are made: each
// choice opens a composing screen, the finished post goes to the post-channel
// manager, and the user lands in the channel.
class ZVCustomTabBarController : public ui::TabBarController,
                                 public ZVTabBarFooterController,
                                 public ZVBaseNavigationControllerDelegate,
                                 public ZVPublishAudioDelegate,
                                 public ZVPublishTextViewControllerDelegate,
                                 public ZVPublichPictureForMembershipDelegate,
                                 public QamuAssetsPickerControllerDelegate,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate,
                                 public ui::ImagePickerControllerDelegate,
                                 public AccountManagerDelegate {
  public:
    static constexpr int kTabButtonTag = 1000;
    static constexpr int kCenterButtonTag = 999;
    static constexpr double kFooterHeight = 49;
    static constexpr double kCenterWidth = 60;
    static constexpr double kCenterHeight = 66.5;
    static constexpr double kMenuStageDuration = 0.2;
    static constexpr double kFooterDuration = 0.24;
    enum PublishTag { Video = 0, Voice = 1, Text = 2, Photo = 3, Album = 4 };

    ZVCustomTabBarController();
    ~ZVCustomTabBarController() override;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    // The footer lies over the bottom of each tab's root screen, as a
    // translucent tab bar does: each root gets the footer's height as a bottom
    // safe-area inset, so its scrolling content ends above the footer. Screens
    // pushed over a tab hide the footer and keep the whole height.
    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers,
                            bool animated = false) override;
    void setSelectedIndex(std::size_t index) override;

    // ---- The shell's views
    const std::shared_ptr<ui::View>& footerView() const { return footerView_; }
    const std::shared_ptr<ui::Button>& previousBtn() const { return previousBtn_; }
    const std::shared_ptr<ui::View>& operationView() const { return operationView_; }
    const std::shared_ptr<ui::Button>& buttonNew() const { return buttonNew_; }
    const std::shared_ptr<ui::ImageView>& imageViewLight() const { return imageViewLight_; }
    const std::vector<std::shared_ptr<ui::Label>>& btnLabelArray() const { return btnLabelArray_; }
    // The publish choice with the tag (0 video … 4 photo set).
    std::shared_ptr<ui::Button> publishButton(int tag) const;
    // The footer's tab button of the index.
    std::shared_ptr<ui::Button> tabButton(std::size_t index) const;
    const std::shared_ptr<ZVRemix>& remix() const { return remix_; }

    // ---- Menu and footer
    // Frame of the publish choice with the tag on the arc.
    gfx::Rect calcRectForOperation(int tag) const;
    static gfx::Point calcCirclePoint(gfx::Point center, double angleDegrees, double radius);
    void changeViewController(ui::Button& sender);
    void showViewForOperation();
    void hiddenViewForOperation();
    void setTabBarHidden(bool hidden, bool animated) override;
    void navigationControllerWillShowViewController(ZVBaseNavigationController& nav,
                                                    ui::ViewController& vc, bool animated) override;
    void navigationControllerDidShowViewController(ZVBaseNavigationController& nav,
                                                   ui::ViewController& vc, bool animated) override;
    void showChannelBadgeNotification(const foundation::Notification& notification);
    // Signed out, the tabs drop what the former user opened on them: the
    // screens presented over the tabs close and each stack returns to its
    // root (the square's gate then covers its own tab).
    void onLogout() override;

    // ---- Publishing
    void publishAction(ui::Button& sender);
    void selectPhotoAction();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    unsigned long onPublishAudio(ZVBaseViewController& screen, const std::string& recordFilePath,
                                 std::int64_t recordDuration) override;
    void onPublichPicture(ZVPublichPictureForMembershipViewController& screen,
                          const std::string& resourcePath, const std::string& content,
                          gfx::Size resourceSize, bool forMembership) override;
    void onPublishText(ZVPublishTextViewController& screen, const std::string& text) override;
    void didFinishEditAlbumPhoto(const std::vector<std::string>& photoPaths,
                                 const std::string& title, std::optional<long long> price,
                                 const std::string& coverPath) override;
    // Switches to the channel tab and asks the channel list to open the
    // channel, for the signed-in user only: a sign-out before either step
    // drops the rest.
    void gotoChannel(std::optional<long long> channelId);
    void videoPublishNotification(const foundation::Notification& notification);
    void toRootViewAndGotoChannel(const foundation::Notification& notification);

    // ---- Camera and drafts
    void openCameraNotification(const foundation::Notification& notification);
    void openCameraForRewardNotification(const foundation::Notification& notification);
    void showRemixDraftTip();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

  private:
    void setupView();
    std::shared_ptr<ui::Button> creatButton(const std::string& normalName,
                                            const std::string& selectName,
                                            const std::optional<std::string>& title, int index);
    void createViewForOperation();
    std::shared_ptr<ui::Button> customButtonForOperation(const gfx::Rect& frame,
                                                         const std::string& imageName,
                                                         const std::string& title, int tag);
    void observe(const char* name,
                 void (ZVCustomTabBarController::*handler)(const foundation::Notification&));
    // Presents the screen in a new navigation controller; the menu closes once
    // it is on screen.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen, bool closesMenu);
    // A new recording screen for the video choice.
    static std::shared_ptr<ui::ViewController> makeCameraViewController();
    // Lets the camera's screens open the publish screen, which sits above them.
    static void registerVideoPublishScreen();
    std::shared_ptr<ZVCustomTabBarController> self();
    static std::optional<long long> defaultChannelId();
    // After a publish: the user's channel opens once the composing screen
    // has gone, so that its page is pushed onto a shown tab (and hides the
    // footer as any push does); a sign-out meanwhile drops it.
    void gotoChannelAfterPublishing(std::optional<long long> channelId);
    void gotoPendingChannel();
    // Closes what is presented over the tabs; a screen still sliding in
    // closes once it is shown.
    void closePresentedScreens(const AccountManager::SignInTicket& signedOut);

    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::Button> previousBtn_;
    std::shared_ptr<ui::View> operationView_;
    std::shared_ptr<ui::Button> buttonNew_;
    std::shared_ptr<ui::Button> buttonPreCall_;
    std::shared_ptr<ZVRemix> remix_;
    std::shared_ptr<ui::Button> buttonPublishVideo_;
    std::shared_ptr<ui::Button> buttonPublishAudio_;
    std::shared_ptr<ui::Button> buttonPublishPhoto_;
    std::shared_ptr<ui::Button> buttonPublishText_;
    std::shared_ptr<ui::Button> buttonPublishAlbum_;
    std::shared_ptr<ui::ImageView> imageViewLight_;
    std::vector<std::shared_ptr<ui::Label>> btnLabelArray_;
    std::shared_ptr<ui::AlertView> pendingDraftTip_;
    struct PendingChannel {
        AccountManager::SignInTicket owner;
        std::optional<long long> channelId;
    };
    std::optional<PendingChannel> pendingChannel_;
};
