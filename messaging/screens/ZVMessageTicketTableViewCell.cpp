#include "messaging/screens/ZVMessageTicketTableViewCell.h"

#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kBubbleHeight = 50;

void sizeAndCentre(ui::View& view, double x) {
    view.sizeToFit();
    const gfx::Size s = view.frame().size;
    view.setFrame({x, (kBubbleHeight - s.height) / 2, s.width, s.height});
}

}  // namespace

ZVMessageTicketTableViewCell::ZVMessageTicketTableViewCell(ui::TableViewCellStyle style,
                                                           std::string reuseIdentifier)
    : ZVMessageCell(style, std::move(reuseIdentifier), ZVMessageBubbleView::Chat, 22),
      labelContent_(std::make_shared<ui::Label>()),
      btnReceive_(std::make_shared<ui::Button>()) {
    labelContent_->setFont(gfx::Font::systemFont(16));
    labelContent_->setTextColor(colorWithHexColorString("4D4D4E", 1));
    labelContent_->setNumberOfLines(1);
    labelContent_->setBackgroundColor(gfx::Color::clear());
    labelContent_->setTextAlignment(gfx::TextAlignment::Left);
    labelContent_->setText("我正在发聊天券，");
    messageView()->addSubview(labelContent_);
    btnReceive_->addTarget([this](ui::Control&) { onObtainTicketClick(); },
                           ui::ControlEvents::TouchUpInside, this);
    messageView()->addSubview(btnReceive_);
    updateForObtain(false);
}

std::optional<long long> ZVMessageTicketTableViewCell::senderUid() const {
    return message_ ? message_->senderUid : std::nullopt;
}

void ZVMessageTicketTableViewCell::setMessage(const std::shared_ptr<ZVTicketMessage>& message) {
    ensureObserving();
    message_ = message;
    if (message_)
        message_->delegate = std::dynamic_pointer_cast<ZVTicketMessageDelegate>(shared_from_this());
    updateByMessage();
}

void ZVMessageTicketTableViewCell::updateForObtain(bool obtained) {
    gfx::TextAttributes look;
    look.font = gfx::Font::systemFont(16);
    look.foregroundColor = colorWithHexColorString(obtained ? "acacac" : "4a90e2", 1);
    btnReceive_->setAttributedTitle(gfx::AttributedString("立即开抢", look));
}

void ZVMessageTicketTableViewCell::updateByMessage() {
    const bool own = message_ && message_->isSendFromMe;
    sizeAndCentre(*labelContent_, 20);
    const gfx::Rect label = labelContent_->frame();
    sizeAndCentre(*btnReceive_, label.origin.x + label.size.width + 5);
    updateForObtain(message_ && message_->getHasObtained());
    const gfx::Rect button = btnReceive_->frame();
    // The bubble stays at the left edge on both sides; only its tail turns.
    placeBubble({63, 10, button.origin.x + button.size.width + 20, kBubbleHeight}, own);
    placeAvatar(own, 22);
    loadAvatar();
}

void ZVMessageTicketTableViewCell::onObtainTicketClick() {
    if (!message_ || message_->getHasObtained()) return;
    auto shown = message_;
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessageObtainTicket(shown); });
}

void ZVMessageTicketTableViewCell::onTicketMessageObtained(
    const std::shared_ptr<ZVTicketMessage>& message) {
    if (!message || !message_ || message->messageId != message_->messageId) return;
    updateForObtain(message->getHasObtained());
}
