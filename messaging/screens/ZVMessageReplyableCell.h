#pragma once

#include <memory>
#include <optional>
#include <string>

#include "messaging/ZVMessage.h"
#include "messaging/screens/ZVMessageCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

class ZVReplyModel;

// The part the text and picture rows share beyond the common frame: a row
// either shows a conversation message (type 1) with its send state, or a
// reply to a published event (type 2, always on the other party's side) with
// the replier's nickname above the bubble and a reply button beside it.
class ZVMessageReplyableCell : public ZVMessageCell, public ZVMessageDelegate {
  public:
    enum MessageCellType : int { Conversation = 1, Reply = 2 };
    // How far a reply row's bubble sits lower, under the nickname.
    static constexpr double kReplyOffset = 17;

    ZVMessageReplyableCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                           long bubbleType, double avatarY);
    ~ZVMessageReplyableCell() override;

    bool fromLeft() const { return fromLeft_; }
    int messageCellType() const { return messageCellType_; }
    // None in reply rows.
    const std::shared_ptr<ZVMessage>& message() const { return message_; }
    std::optional<long long> senderUid() const override { return senderUid_; }
    const std::optional<std::string>& nickName() const { return nickName_; }
    const std::optional<std::string>& avatarUrl() const { return avatarUrl_; }

    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Button>& buttonReply() const { return buttonReply_; }
    // Made when first needed, gone when not shown.
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }
    const std::shared_ptr<ui::Button>& buttonSendFail() const { return buttonSendFail_; }

    // 0 sent, 1 sending (spinner), 2 failed (failure mark); anything else
    // changes nothing.
    void updateMessageSendStatus(std::optional<long long> status);
    // A failed message is not sent again from the row.
    void onClickFailed() {}
    // Applies the status of a broadcast for the row's own message (same
    // local id) only.
    void onMessageSendStatus(const std::shared_ptr<ZVMessage>& message,
                             unsigned long status) override;
    // Broadcasts OnMessageReply with a user record of the replier.
    void replyAction();
    void prepareForReuse() override;

  protected:
    // Copies the sender from the message; own messages on the right.
    void takeMessage(const std::shared_ptr<ZVMessage>& message);
    // Copies the replier from the reply; always on the left, no message.
    void takeReply(const ZVReplyModel& reply);
    double replyOffset() const { return messageCellType_ == Reply ? kReplyOffset : 0; }
    // Shows the nickname and the reply button in reply rows only; the button
    // sits `gap` points right of the bubble, centred on it.
    void placeReplyParts(double gap);
    // Listens for the send state while the message has no server id; a row
    // with a server id, or without a message, shows neither view.
    void trackSendStatus();
    void userInfoArrived(const UserInfo& userInfo) override;

  private:
    void setListeningForStatus(bool on);
    void removeSpinner();
    void removeFailureMark();

    bool fromLeft_ = true;
    int messageCellType_ = Conversation;
    std::shared_ptr<ZVMessage> message_;
    std::optional<long long> senderUid_;
    std::optional<std::string> nickName_;
    std::optional<std::string> avatarUrl_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Button> buttonReply_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::Button> buttonSendFail_;
    bool listeningForStatus_ = false;
};
