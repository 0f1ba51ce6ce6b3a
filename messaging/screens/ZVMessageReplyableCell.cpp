/*
 * Provides the shared base of message cells that also serve as reply rows. takeMessage or
 * takeReply records the sender, side and cell type; a subclass then places its bubble and calls
 * placeReplyParts to show or hide the nickname and reply button beside it. trackSendStatus
 * registers the cell on the message bus while its message has no messageId. onMessageSendStatus
 * then drives updateMessageSendStatus, which adds, moves or removes the spinner and failure button
 * left of the bubble. The reply button broadcasts the recorded sender.
 */
#include "messaging/screens/ZVMessageReplyableCell.h"

#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVReplyModel.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

ZVMessageReplyableCell::ZVMessageReplyableCell(ui::TableViewCellStyle style,
                                               std::string reuseIdentifier, long bubbleType,
                                               double avatarY)
    : ZVMessageCell(style, std::move(reuseIdentifier), bubbleType, avatarY),
      labelNickname_(std::make_shared<ui::Label>()),
      buttonReply_(ui::Button::buttonWithType(ui::ButtonType::System)) {
    const gfx::Color grey = colorWithHexColorString("A8A9AA", 1);
    labelNickname_->setFont(gfx::Font::systemFont(12));
    labelNickname_->setTextColor(grey);
    labelNickname_->setUserInteractionEnabled(true);
    labelNickname_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { onUserAvatarClick(); }));
    // The nickname and reply button stay hidden until placeReplyParts sees a reply row.
    labelNickname_->setHidden(true);
    contentView()->addSubview(labelNickname_);

    buttonReply_->setImage(gfx::Image::named("detail_chatback_v2"));
    buttonReply_->setTitle("回复");
    buttonReply_->titleLabel()->setFont(gfx::Font::systemFont(13));
    buttonReply_->setTintColor(grey);
    setEnlargeEdge(*buttonReply_, 20);
    buttonReply_->addTarget([this](ui::Control&) { replyAction(); },
                            ui::ControlEvents::TouchUpInside, this);
    buttonReply_->setHidden(true);
    contentView()->addSubview(buttonReply_);
}

ZVMessageReplyableCell::~ZVMessageReplyableCell() {
    // Unregisters by raw pointer because shared_from_this cannot be used once destruction has
    // begun.
    if (listeningForStatus_) zvbus::unregisterObserver<ZVMessageDelegate>(this);
}

void ZVMessageReplyableCell::takeMessage(const std::shared_ptr<ZVMessage>& message) {
    message_ = message;
    senderUid_ = message ? message->senderUid : std::nullopt;
    nickName_ = message ? message->senderNickname : std::nullopt;
    avatarUrl_ = message ? message->senderAvatarUrl : std::nullopt;
    // A null message counts as the other party's, so it is drawn on the left.
    fromLeft_ = !(message && message->isSendFromMe);
    messageCellType_ = Conversation;
}

void ZVMessageReplyableCell::takeReply(const ZVReplyModel& reply) {
    senderUid_ = reply.uid;
    nickName_ = reply.nickName;
    avatarUrl_ = reply.avatarUrl;
    // Reply rows are always on the left; message_ keeps its old value.
    fromLeft_ = true;
    messageCellType_ = Reply;
}

void ZVMessageReplyableCell::placeReplyParts(double gap) {
    const bool reply = messageCellType_ == Reply;
    labelNickname_->setHidden(!reply);
    buttonReply_->setHidden(!reply);
    if (!reply) return;
    const gfx::Rect bubble = messageView()->frame();
    // For example, a bubble at {63, 10, 133, 160} with gap 9 puts the 50 × 16 button at x 205, y
    // 82, centred on the bubble's height.
    buttonReply_->setFrame({bubble.origin.x + bubble.size.width + gap,
                            bubble.origin.y + bubble.size.height / 2 - 8, 50, 16});
    // A cached replier arrives before the bubble is placed: follow the bubble.
    gfx::Rect nickname = labelNickname_->frame();
    nickname.origin.x = bubble.origin.x + 9;
    labelNickname_->setFrame(nickname);
}

void ZVMessageReplyableCell::userInfoArrived(const UserInfo& userInfo) {
    labelNickname_->setText(userInfo.nickName.value_or(""));
    labelNickname_->sizeToFit();
    // For example, a fitted height of 14 gives y 9, so the line spans 9 to 23 around the band's
    // middle at 16.
    const gfx::Size fitted = labelNickname_->frame().size;
    // The line is centred on the 12-point band at y 10: the fonts here have
    // taller lines than 12 points, and a 12-point frame would cut the glyphs.
    labelNickname_->setFrame(
        {messageView()->frame().origin.x + 9, 16 - fitted.height / 2, fitted.width, fitted.height});
}

void ZVMessageReplyableCell::setListeningForStatus(bool on) {
    // Only a change of state reaches the bus, so repeated calls do not register the cell twice.
    if (on == listeningForStatus_) return;
    listeningForStatus_ = on;
    if (on) {
        // Registration takes a shared pointer, so the cell must already be owned by a
        // std::shared_ptr when listening starts.
        auto self = std::dynamic_pointer_cast<ZVMessageDelegate>(shared_from_this());
        zvbus::registerObserver<ZVMessageDelegate>(self);
    } else {
        zvbus::unregisterObserver<ZVMessageDelegate>(this);
    }
}

void ZVMessageReplyableCell::trackSendStatus() {
    // A message without a messageId listens for bus updates and shows its stored status now; any
    // other case, including no message, stops listening and clears the indicators.
    if (message_ && !message_->messageId) {
        setListeningForStatus(true);
        updateMessageSendStatus(message_->sendStatus().value_or(0));
        return;
    }
    setListeningForStatus(false);
    updateMessageSendStatus(0);
}

void ZVMessageReplyableCell::removeSpinner() {
    if (!activityIndicatorView_) return;
    activityIndicatorView_->stopAnimating();
    activityIndicatorView_->removeFromSuperview();
    activityIndicatorView_.reset();
}

void ZVMessageReplyableCell::removeFailureMark() {
    if (!buttonSendFail_) return;
    buttonSendFail_->removeFromSuperview();
    buttonSendFail_.reset();
}

void ZVMessageReplyableCell::updateMessageSendStatus(std::optional<long long> status) {
    const double bubbleHeight = messageView()->frame().size.height;
    // An absent status counts as 0; values other than 0, 1 and 2 leave the indicators as they are.
    switch (status.value_or(0)) {
        case 0:
            removeSpinner();
            removeFailureMark();
            break;
        case 1:
            removeFailureMark();
            if (!activityIndicatorView_) {
                activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>(
                    ui::ActivityIndicatorView::Style::Gray);
                messageView()->addSubview(activityIndicatorView_);
            }
            // Coordinates are in the bubble's view: the spinner sits 42 points left of the bubble
            // and is centred, e.g. y 69 for a 160-point bubble.
            activityIndicatorView_->setFrame({-42, (bubbleHeight - 22) / 2, 22, 22});
            activityIndicatorView_->startAnimating();
            break;
        case 2: {
            removeSpinner();
            if (!buttonSendFail_) {
                buttonSendFail_ = std::make_shared<ui::Button>();
                buttonSendFail_->setImage(gfx::Image::named("message_Failure"));
                setEnlargeEdge(*buttonSendFail_, 20);
                buttonSendFail_->addTarget([this](ui::Control&) { onClickFailed(); },
                                           ui::ControlEvents::TouchUpInside, this);
                messageView()->addSubview(buttonSendFail_);
            }
            auto image = buttonSendFail_->imageForState(ui::ControlState::Normal);
            const gfx::Size s = image ? image->size() : gfx::Size{};
            // The button sits 20 points left of the bubble at its image's size, e.g. a 20 × 20
            // image gives x −40.
            buttonSendFail_->setFrame(
                {-(20 + s.width), (bubbleHeight - s.height) / 2, s.width, s.height});
            break;
        }
        default:
            break;
    }
}

void ZVMessageReplyableCell::onMessageSendStatus(const std::shared_ptr<ZVMessage>& message,
                                                 unsigned long status) {
    // Applies only an update whose localMessageId is present and equal to that of this cell's
    // message; every other update on the bus is ignored.
    if (!message || !message_ || !message->localMessageId || !message_->localMessageId ||
        *message->localMessageId != *message_->localMessageId)
        return;
    updateMessageSendStatus(static_cast<long long>(status));
}

void ZVMessageReplyableCell::replyAction() {
    // Builds the reply target from the recorded sender, which takeReply also fills for reply rows.
    auto user = std::make_shared<UserInfo>();
    user->uid = senderUid_;
    user->nickName = nickName_;
    user->avatarUrl = avatarUrl_;
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessageReply(user); });
}

void ZVMessageReplyableCell::prepareForReuse() {
    ZVMessageCell::prepareForReuse();
    // Clears the indicators and nickname text so a reused row shows none of the previous message's
    // state.
    removeSpinner();
    removeFailureMark();
    labelNickname_->setText("");
}
