/*
 * Lays out a call-record row: a title, a duration and an icon inside the bubble, recomputed from
 * the message on every setMessage and on each matching call-status broadcast. updateViews derives
 * a state from the message and the message manager, and picks texts, colour and icon through the
 * subclass hooks. It then places avatar and bubble, and sizes and centres the three views before
 * placeContent sets their horizontal positions. The first setMessage also registers the row for
 * call-status broadcasts, on top of the base's user-information updates.
 */
#include "messaging/screens/ZVMessageCallRecordCell.h"

#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageManager.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVStringTools.h"

namespace {

constexpr double kBubbleWidth = 219;
constexpr double kBubbleHeight = 48;

void centreVertically(ui::View& view) {
    view.sizeToFit();
    const gfx::Size s = view.frame().size;
    // Centres within the 48-point bubble: a 20-point-high label lands at y 14.
    view.setFrame({view.frame().origin.x, (kBubbleHeight - s.height) / 2, s.width, s.height});
}

std::shared_ptr<ui::Label> recordLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(16));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextAlignment(gfx::TextAlignment::Left);
    return label;
}

}  // namespace

ZVMessageCallRecordCell::ZVMessageCallRecordCell(ui::TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : ZVMessageCell(style, std::move(reuseIdentifier), ZVMessageBubbleView::Phone, 20),
      labelTitle_(recordLabel()),
      labelTime_(recordLabel()),
      callImageView_(std::make_shared<ui::ImageView>()) {
    bubbleView()->setIsHollowBubble(true);
    messageView()->addSubview(labelTitle_);
    messageView()->addSubview(labelTime_);
    messageView()->addSubview(callImageView_);
    messageView()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { onClickMessage(); }));
}

void ZVMessageCallRecordCell::startObserving() {
    ZVMessageCell::startObserving();
    // The base registration covers user information only, so the row is added again under the
    // ZVMessageDelegate interface.
    auto self = std::dynamic_pointer_cast<ZVMessageDelegate>(shared_from_this());
    zvbus::registerObserver<ZVMessageDelegate>(self);
}

std::optional<long long> ZVMessageCallRecordCell::senderUid() const {
    return message_ ? message_->senderUid : std::nullopt;
}

void ZVMessageCallRecordCell::setMessage(const std::shared_ptr<ZVMessage>& message) {
    // Runs before the message is stored, so the first configuration also starts listening.
    ensureObserving();
    message_ = message;
    updateViews();
}

int ZVMessageCallRecordCell::callState() const {
    if (!message_) return Missed;
    // Read is checked first, so a read record never shows as preparing.
    if (message_->hasRead) return Answered;
    if (ZVMessageManager::sharedInstance().isCallMessagePreparingToCall(message_)) return Preparing;
    return Missed;
}

void ZVMessageCallRecordCell::updateViews() {
    const int state = callState();
    const bool own = message_ && message_->isSendFromMe;

    const gfx::Color colour =
        own || state != Answered ? gfx::Color::whiteColor() : colorWithHexColorString("fff000", 1);
    labelTitle_->setText(own ? ownTitle() : titleForState(state));
    labelTitle_->setTextColor(colour);
    labelTime_->setTextColor(colour);
    const std::string icon = iconForState(state);
    callImageView_->setHidden(icon.empty());
    callImageView_->setImage(icon.empty() ? nullptr : gfx::Image::named(icon));

    placeAvatar(own, 20);
    loadAvatar();
    const double w = screenWidth();
    // Own bubbles start 282 points from the right edge: on a 375-point screen x is 93, and the
    // 219-point bubble ends at 312, short of the avatar at 324.
    placeBubble({own ? w - 282 : 63, 10, kBubbleWidth, kBubbleHeight}, own);
    // Runs after placeBubble has set the tail side; answered records take the chat artwork and all
    // others the phone artwork.
    bubbleView()->setBubbleType(state == Answered ? ZVMessageBubbleView::Chat
                                                  : ZVMessageBubbleView::Phone);

    const long long durationMs = message_ ? message_->resourceDuration.value_or(0) : 0;
    // The duration is stored in milliseconds and shown in whole seconds: 65400 ms becomes 65
    // before formatting.
    labelTime_->setText(ZVStringTools::timeToString(durationMs / 1000));
    centreVertically(*labelTitle_);
    centreVertically(*labelTime_);
    centreVertically(*callImageView_);
    // Runs last because the subclass positions rely on the sizes just fitted.
    placeContent(own);
}

void ZVMessageCallRecordCell::moveToX(ui::View& view, double x) {
    const gfx::Rect f = view.frame();
    view.setFrame({x, f.origin.y, f.size.width, f.size.height});
}

void ZVMessageCallRecordCell::onClickMessage() {
    // A tap while preparing is dropped.
    if (callState() == Preparing) return;
    open();
}

void ZVMessageCallRecordCell::onMessageResourceCallStatus(const std::shared_ptr<ZVMessage>& message,
                                                          unsigned long status) {
    // Both ids must be present and equal, so a broadcast for another message, or one without an
    // id, leaves the row as it is; status itself is not read.
    if (!message || !message_ || !message->messageId || !message_->messageId ||
        *message->messageId != *message_->messageId)
        return;
    updateViews();
}
