#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseViewController.h"
#include "app/ZVNetworkTool.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVChatContainerTableViewCell.h"
#include "messaging/screens/ZVChatStrangerTableViewCell.h"
#include "messaging/screens/ZVPublishPictureViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "ui/ZVImageDetailViewController.h"

class Story;
class ZVSuperscriptView;

namespace ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
class View;
}  // namespace ui

// The messages screen: a title switch between the conversation list
// ("消息") and the strangers' calls ("陌生人"), and on the bar's right the
// notifications button with its unread count beside the people-search
// button; the square pushes it, so the left is the way back. Both lists are
// copies of what the messaging core last announced. It is also the one
// observer that turns the core's queued call messages into the call screen,
// so the host loads its view at launch and keeps it for the life of the
// process, shown or not: what it opens modally then goes to the window's
// root controller, and what it pushes while unseen goes to the selected tab.
// Main thread; every bus callback arrives on the main queue.
class ZVChatViewController : public ZVBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ZVMessageManagerDelegate,
                             public ui::ActionSheetDelegate,
                             public ui::ImagePickerControllerDelegate,
                             public ZVPublishPictureViewControllerDelegate,
                             public ZVMessageContainerConversationDelegate,
                             public ZVMessageContainerEventDelegate,
                             public AccountManagerDelegate,
                             public ZVNetworkDelegate,
                             public ZVMessageRespondDelegate,
                             public ZVChatContainerCellDelegate,
                             public ZVChatStrangerCellDelegate {
  public:
    using MessagePtr = std::shared_ptr<ZVMessage>;
    using ConversationPtr = std::shared_ptr<ZVMessageContainerConversation>;
    using StoryPtr = std::shared_ptr<Story>;

    ZVChatViewController();
    ~ZVChatViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- State
    const std::vector<ZVConversationListItem>& containerArray() const { return containerArray_; }
    const std::vector<MessagePtr>& strangerArray() const { return strangerArray_; }
    long currentTabIndex() const { return currentTabIndex_; }
    const std::shared_ptr<ui::TableView>& messageTableView() const { return messageTableView_; }
    const std::shared_ptr<ui::TableView>& strangerTableView() const { return strangerTableView_; }
    const std::shared_ptr<ui::Label>& titleLabelMessage() const { return titleLabelMessage_; }
    const std::shared_ptr<ui::Label>& titleLabelStranger() const { return titleLabelStranger_; }
    const std::shared_ptr<ui::View>& titleMessageLineView() const { return titleMessageLineView_; }
    const std::shared_ptr<ui::View>& titleStrangerLineView() const {
        return titleStrangerLineView_;
    }
    const std::shared_ptr<ui::View>& strangerNewMessageView() const {
        return strangerNewMessageView_;
    }
    const std::shared_ptr<ZVSuperscriptView>& notifySuperscriptView() const {
        return notifySuperscriptView_;
    }
    const std::shared_ptr<ui::ImageView>& emptyBackgroundImageView() const {
        return emptyBackgroundImageView_;
    }
    const std::shared_ptr<ui::Button>& titleButtonMessage() const { return titleButtonMessage_; }
    const std::shared_ptr<ui::Button>& titleButtonStranger() const { return titleButtonStranger_; }
    const std::shared_ptr<ui::Button>& notificationButton() const { return notificationButton_; }

    // ---- Operations
    void checkForLogin();
    void updateNewCount();
    void setStrangerNewFlag();
    void clearStrangerNewFlag();
    bool isVisible();
    void checkEmptyBackgroundForCurrentTab();
    void switchTabToIndex(long index);
    void onTitleButtonMessageClick();
    void onTitleButtonStrangerClick();
    void showVoiceCall(const MessagePtr& message, bool isCallIn, bool needPreCall);
    void openConversationDetail(const ConversationPtr& conversation);
    void openEventDetail(const std::shared_ptr<ZVMessageContainerEvent>& event);
    void openEventEntry();
    void showNotification();
    void searchPeopleAction();

    // ---- Picture and story events (no control of the screen starts them)
    void selectPhotoAction();
    void storyEditFinished(const StoryPtr& story);
    void storyEditDelete(const StoryPtr& story);
    void storyUpload(const StoryPtr& story);

    // ---- Messaging core
    void onContainerConversationListUpdate(
        const std::vector<ZVConversationListItem>& list) override;
    void onStrangerMessageListUpdate(const Messages& messages) override;
    void onCallMessageShow(const MessagePtr& message, bool isCallIn, bool needPreCall) override;
    void onMessageCallFinish(const MessagePtr& message) override;
    void onNotifyShowCount(std::int64_t count) override;
    void onEventMessageUploadFinish(const MessagePtr& message, bool success) override;
    void onRespondEventMessageFinish(const MessagePtr& message, bool success,
                                     const std::optional<foundation::Error>& error) override;
    void onConversationMessageCountNewUpdate() override { updateNewCount(); }
    void onEventMessageCountNewUpdate() override { updateNewCount(); }

    // ---- Account and network
    void onLogout() override;
    void needAddUserInfo() override;
    void networkChangedTo(std::uint64_t, std::uint64_t) override {}

    // ---- The call screen's answers
    void onViewRespondText(const std::string& text, const MessagePtr& message) override;
    void onViewClickLikeForMessage(const MessagePtr& message, std::int64_t likeCount) override;

    // ---- Rows
    void onDeleteContainerCell(ZVChatContainerTableViewCell& cell,
                               const ZVConversationListItem& container) override;
    void onDeleteStrangerCell(ZVChatStrangerTableViewCell& cell,
                              const MessagePtr& message) override;

    // ---- Pictures
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void onPublichPicture(ZVPublishPictureViewController& screen, const std::string& resourcePath,
                          const std::string& content, gfx::Size resourceSize) override;

    // ---- Tables
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ZVChatViewController> self();
    void initTitleView();
    void initTableView();
    void initBarButtons();
    void selectStrangerRow(long row);
    // Where a push goes: the screen's own stack while it shows, else the
    // selected tab's stack.
    std::shared_ptr<ui::NavigationController> pushTarget();
    // Who presents: the screen while it shows, else the window's root.
    std::shared_ptr<ui::ViewController> presenter();
    void push(const std::shared_ptr<ui::ViewController>& screen, bool animated);
    bool presentImagePicker(ui::ImagePickerController::SourceType source);

    std::vector<ZVConversationListItem> containerArray_;
    std::vector<MessagePtr> strangerArray_;
    long currentTabIndex_ = 0;
    bool registered_ = false;
    std::shared_ptr<ui::TableView> messageTableView_;
    std::shared_ptr<ui::TableView> strangerTableView_;
    std::shared_ptr<ui::Button> titleButtonMessage_;
    std::shared_ptr<ui::Button> titleButtonStranger_;
    std::shared_ptr<ui::Label> titleLabelMessage_;
    std::shared_ptr<ui::View> titleMessageLineView_;
    std::shared_ptr<ui::Label> titleLabelStranger_;
    std::shared_ptr<ui::View> titleStrangerLineView_;
    std::shared_ptr<ui::View> strangerNewMessageView_;
    std::shared_ptr<ZVSuperscriptView> notifySuperscriptView_;
    std::shared_ptr<ui::Button> notificationButton_;
    std::shared_ptr<ui::ImageView> emptyBackgroundImageView_;
};
