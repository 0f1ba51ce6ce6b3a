/*
 * Builds the personal-card chat cell: the constructor lays out a fixed 80-point-high card whose
 * width comes from the screen width, and setMessage stores the message and refreshes the cell
 * through updateViews. updateViews changes only the bubble's side flag and the avatar's side. It
 * then fills the three labels and starts the avatar picture load, falling back to empty text,
 * number 0 and a default image when a field or the message is missing. A tap on the card
 * broadcasts the current message to conversation delegates.
 */
#include "messaging/screens/ZVMessagePersonalCardTableViewCell.h"

#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kCardHeight = 80;

// Gives the three card labels a shared look; only frame, font size and hex colour differ.
std::shared_ptr<ui::Label> cardLabel(const gfx::Rect& frame, double fontSize, const char* colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(gfx::Font::systemFont(fontSize));
    label->setTextColor(colorWithHexColorString(colour, 1));
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

// Narrow screens keep 83 points of margin and wider ones cap at 273: 320 gives 237, 375 gives 273,
// and the two branches meet at 336.
double cardWidth(double screenWidth) {
    return screenWidth < 336 ? screenWidth - 83 : 273;
}

// Sets the width of each label beside the avatar: a 237-point card gives 151, and cards from 261
// up get 180.
double labelWidth(double cardWidth) {
    return cardWidth < 261 ? cardWidth - 86 : 180;
}

}  // namespace

ZVMessagePersonalCardTableViewCell::ZVMessagePersonalCardTableViewCell(ui::TableViewCellStyle style,
                                                                       std::string reuseIdentifier)
    : ZVMessageCell(style, std::move(reuseIdentifier), ZVMessageBubbleView::Chat, 52),
      personalAvatarView_(std::make_shared<ui::ImageView>(gfx::Rect{19, 15, 50, 50})),
      labelNickname_(cardLabel({81, 15, labelWidth(cardWidth(screenWidth())), 20}, 17, "7e7e7e")),
      labelZorvelId_(cardLabel({81, 39, labelWidth(cardWidth(screenWidth())), 14}, 12, "cccccc")),
      labelRecommendReason_(
          cardLabel({81, 57, labelWidth(cardWidth(screenWidth())), 14}, 12, "7e7e7e")),
      personalAvatarLoad_(imageViewSetter(personalAvatarView_)) {
    const double u = cardWidth(screenWidth());
    placeBubble({63, 10, u, kCardHeight}, false);
    bubbleView()->setIsHollowBubble(true);
    personalAvatarView_->layer()->setCornerRadius(25);
    personalAvatarView_->setClipsToBounds(true);
    personalAvatarView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    messageView()->addSubview(personalAvatarView_);
    messageView()->addSubview(labelNickname_);
    messageView()->addSubview(labelZorvelId_);
    messageView()->addSubview(labelRecommendReason_);
    messageView()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { onClickMessage(); }));
}

std::optional<long long> ZVMessagePersonalCardTableViewCell::senderUid() const {
    return message_ ? message_->senderUid : std::nullopt;
}

void ZVMessagePersonalCardTableViewCell::setMessage(
    const std::shared_ptr<ZVPersonalCardMessage>& message) {
    ensureObserving();
    message_ = message;
    updateViews();
}

void ZVMessagePersonalCardTableViewCell::updateViews() {
    const bool own = message_ && message_->isSendFromMe;
    // Passing the current frame back keeps the card where the constructor put it; only the side
    // changes.
    placeBubble(messageView()->frame(), own);
    // The avatar's top is 90 minus its side, so its bottom lines up with the card's bottom at y 90
    // (10 plus 80).
    placeAvatar(own, kCardHeight + 10 - kAvatarSide);
    loadAvatar();
    labelNickname_->setText(message_ ? message_->cardNickName.value_or("") : std::string());
    const long long number = message_ ? message_->cardDNo.value_or(0) : 0;
    labelZorvelId_->setText("ZorvelID: " + std::to_string(number));
    labelRecommendReason_->setText(message_ ? message_->cardRecommendReason.value_or("")
                                            : std::string());
    personalAvatarLoad_.setImage(message_ ? message_->cardAvatarUrl.value_or("") : std::string(),
                                 gfx::Image::named("headpic_defult"), kits::kImageRetryFailed, {},
                                 {});
}

void ZVMessagePersonalCardTableViewCell::onClickMessage() {
    auto shown = message_;
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessagePersonalCard(shown); });
}
