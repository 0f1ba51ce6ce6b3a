#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "messaging/screens/ZVMessageInputView.h"
#include "messaging/screens/ZVPublishPictureViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "publish/ZVPublishAudioViewController.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVPagedList.h"

class UserExtInfo;
class ZVLikeUnit;
class ZVMessageContainerConversation;
class ZVRefreshHeader;
class ZVSystemMessageRespond;
class ZVSystemMessageTime;
class ZVTicket;
class ZVImageDetailTransitioningDelegate;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The one-to-one chat: older pages on a pull-down, live messages at the
// bottom, a capsule of send buttons (text, picture, voice) that spends hello
// tickets unless the peer follows the user, and the chat input bar over the
// keyboard. It keeps no message state beyond the rows it shows. Main thread;
// page and send callbacks that come from elsewhere are moved to the main
// queue before they touch the list, the tickets or the reply locks.
class ZVConversationViewController : public ZVBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ZVMessageManagerDelegate,
                                     public ZVConversationMessageDelegate,
                                     public ZVMessageInputViewDelegate,
                                     public ui::ImagePickerControllerDelegate,
                                     public ZVPublishPictureViewControllerDelegate,
                                     public ZVPublishAudioDelegate,
                                     public ZVMessageRespondDelegate,
                                     public ui::ActionSheetDelegate {
  public:
    using ConversationPtr = std::shared_ptr<ZVMessageContainerConversation>;
    using MessagePtr = std::shared_ptr<ZVMessage>;
    using TicketPtr = std::shared_ptr<ZVTicket>;
    using RespondPtr = std::shared_ptr<ZVSystemMessageRespond>;
    // A row: a message, a time separator or a reply record.
    using Item = std::variant<MessagePtr, std::shared_ptr<ZVSystemMessageTime>, RespondPtr>;

    // Next message kinds.
    enum : std::uint64_t { kTypeUseTicket = 1, kTypeRespondEvent = 2, kTypeNormal = 3 };

    static std::shared_ptr<ZVConversationViewController> initWithConversation(
        ConversationPtr conversation);
    ZVConversationViewController();
    ~ZVConversationViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- List
    const ConversationPtr& containerConversation() const { return containerConversation_; }
    using MessageRows = ZVPagedList<Item, std::string>;
    const std::vector<Item>& messageArray() const { return messageArray_.items(); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return refreshHeader_; }
    std::optional<long long> lastMessageTime() const { return lastMessageTime_; }
    void loadMessage() { loadMessageFromConversation(false); }
    void loadMessageFromConversation(bool older);
    // Puts items on top and keeps the visible rows where they are on screen;
    // the table changes on the next turn of the main queue.
    void insertOldMessage(std::vector<Item> items);
    static double calculateCellHeightWithMessage(const Item& item);
    void scrollToBottomAnimated(bool animated);
    void setTableViewInsetsWithBottomValue(double bottom);
    gfx::EdgeInsets tableViewInsetsWithBottomValue(double bottom) const;
    bool beFollowed() const;
    const std::shared_ptr<UserExtInfo>& userExtInfo() const { return userExtInfo_; }

    // ---- Input bar and keyboard
    const std::shared_ptr<ZVMessageInputView>& messageInputView() const {
        return messageInputView_;
    }
    void showMessageInputViewWithIconType(unsigned iconType, bool scrollToBottom,
                                          std::optional<ui::IndexPath> scrollToIndexPath);
    void hideMessageInputView(bool clear);
    void messageInputViewHideForClick();
    bool keyBroadViewShowed() const { return keyBroadViewShowed_; }

    // ---- Capsule, kinds and tickets
    const std::shared_ptr<ui::View>& inputSpaceView() const { return inputSpaceView_; }
    const std::shared_ptr<ui::View>& ticketView() const { return ticketView_; }
    const std::shared_ptr<ui::Label>& labelTicketCount() const { return labelTicketCount_; }
    const std::shared_ptr<ui::View>& textInputBtnView() const { return textInputBtnView_; }
    const std::shared_ptr<ui::View>& pictureInputBtnView() const { return pictureInputBtnView_; }
    const std::shared_ptr<ui::View>& voiceInputBtnView() const { return voiceInputBtnView_; }
    const std::shared_ptr<ui::View>& viewTipGiudeForGetTicket() const {
        return viewTipGiudeForGetTicket_;
    }
    bool isInputSpaceSpread() const { return isInputSpaceSpread_; }
    std::uint64_t messageForType() const { return messageForType_; }
    const std::vector<TicketPtr>& myTickets() const { return myTickets_; }
    const std::vector<TicketPtr>& myUsingTickets() const { return myUsingTickets_; }
    const RespondPtr& currentSysMsgRespond() const { return currentSysMsgRespond_; }

    void onClickTicketView();
    void onClickTextInputView();
    void onClickPictureInputView();
    void onClickVoiceInputView();
    void updateInputSpace();
    void updateInputSpaceForSpread(bool spread);
    void switchInputView();
    void updateTicketCount();
    void loadConversationInfo();
    void loadTickets();
    TicketPtr lockMyTicket();
    void releaseMyTicket(const TicketPtr& ticket);
    void useMyTicket(const TicketPtr& ticket);
    void lockSystemMessageRespond(const RespondPtr& respond);
    void unlockSystemMessageRespond(const RespondPtr& respond);
    bool isSystemMessageRespondLocked(const RespondPtr& respond) const;
    void removeSystemRespondCell(const MessagePtr& message);
    void showViewTipGiudeForGetTicket();
    void hideViewTipGiudeForGetTicket();
    void showWarnMessage(const std::string& text);
    // Sends text, or a picture or voice file, as the next kind.
    void sendMessage(std::optional<std::string> content, std::optional<std::string> picturePath,
                     std::optional<std::string> voicePath, std::optional<long long> duration);

    // ---- Table
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

    // ---- Bus
    void onMessageReceiveForConversation(long long conversationId,
                                         const Messages& messageList) override;
    void OnMessageAvatarClick(std::optional<long long> uid) override;
    void OnMessageRespond(const RespondPtr& respond) override;
    void OnMessageOpenStory(std::optional<long long> eventId) override;
    void OnMessageOpenPicture(const MessagePtr& message,
                              const std::optional<std::string>& picturePath,
                              gfx::ImagePtr imageThumb, const std::shared_ptr<ui::View>& view,
                              std::optional<long long> eventId) override;
    void OnMessageLikeEvent(std::optional<long long> eventId,
                            const std::shared_ptr<ui::TableViewCell>& cell,
                            gfx::Point touchPoint) override;
    void OnMessageObtainTicket(const std::shared_ptr<ZVTicketMessage>& message) override;
    void OnMessageOpenVoice(const MessagePtr& message) override;
    void OnMessagePersonalCard(const std::shared_ptr<ZVPersonalCardMessage>& message) override;
    void OnMessageOpenVideo(const MessagePtr& message) override;

    // ---- Input bar
    void didSendTextAction(ZVMessageInputView& inputView, ui::TextView& textView) override;
    void messageInputViewDidBeginEditing(ZVMessageInputView& inputView) override;
    void messageInputViewDidBeginExternal(ZVMessageInputView& inputView) override;
    void didRecordVoice(ZVMessageInputView& inputView) override;
    void didPickerFromPhotoLibrary(ZVMessageInputView& inputView) override;
    void didPickerFromCamera(ZVMessageInputView& inputView) override;

    // ---- Pictures: the sheet, the system picker, the sending screen (its
    // answer comes on a background queue), and the browser's replies and likes.
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void onPublichPicture(ZVPublishPictureViewController& screen, const std::string& resourcePath,
                          const std::string& content, gfx::Size resourceSize) override;
    void onViewRespondText(const std::string& text, const MessagePtr& message) override;
    void onViewClickLikeForMessage(const MessagePtr& message, std::int64_t likeCount) override;
    const std::shared_ptr<ZVImageDetailTransitioningDelegate>& imageTransition() const {
        return imageTransition_;
    }

    // ---- Voice recording screen: the clip goes out as the next kind.
    unsigned long onPublishAudio(ZVBaseViewController& screen, const std::string& recordFilePath,
                                 std::int64_t recordDuration) override;

  private:
    std::shared_ptr<ZVConversationViewController> self();
    // Cell taps reach every registered screen; only the top screen of its
    // navigation stack acts on them.
    bool answersCellTaps() const;
    bool holdsReceivedPlainText(const std::vector<MessagePtr>& messages) const;
    // On the next turn: a page's rows on top, unless the page was shown
    // already; its messages already shown are left out.
    void insertOldPage(const MessageRows::Request& request, std::vector<Item> items);
    // Shows rows added on top, keeping the visible rows where they are.
    void showRowsAbove(const MessageRows::Update& update);
    std::optional<long long> peerUid() const;

    void initTableView();
    void initViews();
    void placeCapsuleButtons(double firstX);
    std::shared_ptr<ui::View> makeCapsuleButton(const char* image, const char* title,
                                                void (ZVConversationViewController::*action)(),
                                                std::shared_ptr<ui::ImageView>& imageView,
                                                std::shared_ptr<ui::Label>& label);
    void chooseKindForButton();
    void presentVoiceRecorder();
    // False when the source is missing.
    bool presentImagePicker(ui::ImagePickerController::SourceType source);
    void hideInputBarOnMain();

    void initMessageInputView();
    void keyboardShow(const foundation::Notification& note);
    void keyboardHide(const foundation::Notification& note);
    double getTextViewContentH(ui::TextView& textView) const;
    void layoutAndAnimateMessageInputTextView(ui::TextView& textView);

    ConversationPtr containerConversation_;
    // Messages by the server's id; time rows, reply rows and messages not
    // yet sent have none.
    MessageRows messageArray_;
    std::optional<long long> lastMessageTime_;
    std::shared_ptr<UserExtInfo> userExtInfo_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshHeader> refreshHeader_;
    std::unique_ptr<ZVLikeUnit> likeUnit_;
    // The browser's zoom, kept while the browser is shown.
    std::shared_ptr<ZVImageDetailTransitioningDelegate> imageTransition_;
    bool registered_ = false;

    std::shared_ptr<ZVMessageInputView> messageInputView_;
    double previousTextViewContentHeight_ = 0;
    bool scrollToBottomForShowKeybroadView_ = false;
    std::optional<ui::IndexPath> scrollToIndexPathForShowKeybroadView_;
    bool keyBroadViewShowed_ = false;
    foundation::NotificationCenter::Token keyboardShowToken_, keyboardHideToken_;

    std::uint64_t messageForType_ = 0;
    RespondPtr currentSysMsgRespond_;
    std::vector<RespondPtr> lockForSysMsgRespondList_;
    std::vector<TicketPtr> myTickets_;
    std::vector<TicketPtr> myUsingTickets_;
    bool isInputSpaceSpread_ = false;
    std::shared_ptr<ui::View> inputSpaceView_, ticketView_;
    std::shared_ptr<ui::ImageView> ticketImageView_;
    std::shared_ptr<ui::Label> labelTicketCount_;
    std::shared_ptr<ui::View> textInputBtnView_, pictureInputBtnView_, voiceInputBtnView_;
    std::shared_ptr<ui::ImageView> textInputBtnImageView_, pictureInputBtnImageView_,
        voiceInputBtnImageView_;
    std::shared_ptr<ui::Label> textInputBtnLabelView_, pictureInputBtnLabelView_,
        voiceInputBtnLabelView_;
    std::shared_ptr<ui::View> viewTipGiudeForGetTicket_;
    std::shared_ptr<ui::ImageView> imageViewTipGiudeForGetTicketBg_;
    std::shared_ptr<ui::Label> labelViewTipGiudeForGetTicket_;
};
