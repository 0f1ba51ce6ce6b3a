/*
 * Draws one stranger call-message row on the shared swipe card: the avatar fetched through
 * avatarLoad_, a call-state label, the recording's length beside it and an icon at the right.
 * setMessage stores the message and runs updateViews, which starts the avatar load, then runs
 * updateCallStatus, then places the length label after the call label. That order matters because
 * the length label's x is taken from callText_'s frame. A call-status notice from the bus reruns
 * only updateCallStatus, and only when the message ids match. create registers the row on the bus
 * and sets registered_, which the destructor reads to decide whether to unregister.
 */
#include "messaging/screens/ZVChatStrangerTableViewCell.h"

#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "messaging/ZVMessageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVStringTools.h"

namespace {

double screenWidth() {
    return ui::Screen::main().bounds().width();
}

// The closed card is inset 9 on each side, so it is 18 narrower than the screen, 12 from the top
// and 50 high. On a 375-wide screen it is {9, 12, 357, 50}.
gfx::Rect closedCard() {
    return {9, 12, screenWidth() - 18, 50};
}

}  // namespace

std::shared_ptr<ZVChatStrangerTableViewCell> ZVChatStrangerTableViewCell::create(
    std::string reuseIdentifier) {
    auto cell = std::make_shared<ZVChatStrangerTableViewCell>(std::move(reuseIdentifier));
    // Registration needs a shared pointer, and none exists inside the constructor. A row built by
    // calling the constructor directly therefore never hears call states, and its destructor skips
    // unregistering.
    zvbus::registerObserver<ZVMessageDelegate>(std::shared_ptr<ZVObserver>(cell));
    cell->registered_ = true;
    return cell;
}

// The button is {width-64, 12, 55, 50}, so its right edge is at width-9, the same as the card's
// right edge. On a 375-wide screen it spans x 311 to 366.
ZVChatStrangerTableViewCell::ZVChatStrangerTableViewCell(std::string reuseIdentifier)
    : ZVChatSwipeRow(std::move(reuseIdentifier), kHeight, closedCard(),
                     {screenWidth() - 64, 12, 55, 50}),
      avatarLoad_([this](gfx::ImagePtr image) { userAvatar_->setImage(std::move(image)); }) {
    initViews();
    // With no message yet, the row shows the placeholder avatar, the default call text and a
    // length of 0.
    updateViews();
}

ZVChatStrangerTableViewCell::~ZVChatStrangerTableViewCell() {
    if (registered_) zvbus::unregisterObserver<ZVMessageDelegate>(this);
}

void ZVChatStrangerTableViewCell::initViews() {
    btnDelete()->setTitle("删除");

    userAvatar_ = std::make_shared<ui::ImageView>(gfx::Rect{10, 6, 38, 38});
    userAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
    userAvatar_->setClipsToBounds(true);
    userAvatar_->layer()->setCornerRadius(19);
    cellContentView()->addSubview(userAvatar_);

    callText_ = std::make_shared<ui::Label>();
    callText_->setFont(gfx::Font::systemFont(16));
    cellContentView()->addSubview(callText_);

    timeText_ = std::make_shared<ui::Label>();
    timeText_->setFont(gfx::Font::systemFont(16));
    timeText_->setTextColor(colorWithHexColorString("fff000", 1));
    cellContentView()->addSubview(timeText_);

    imageRightIcon_ = std::make_shared<ui::ImageView>();
    cellContentView()->addSubview(imageRightIcon_);
}

void ZVChatStrangerTableViewCell::setMessage(std::shared_ptr<ZVMessage> message) {
    message_ = std::move(message);
    updateViews();
}

void ZVChatStrangerTableViewCell::updateViews() {
    // When there is no message or no avatar URL, an empty URL is passed along with the placeholder
    // image named headpic_defult.
    avatarLoad_.setImage(
        ZVHelp::imageUrl80_80(message_ ? message_->senderAvatarUrl : std::nullopt).value_or(""),
        gfx::Image::named("headpic_defult"), kits::kImageRetryFailed, {}, {});
    updateCallStatus();
    // resourceDuration is in milliseconds and integer division truncates to seconds, so 2999 ms
    // shows as 2.
    const long long ms = message_ ? message_->resourceDuration.value_or(0) : 0;
    timeText_->setText(ZVStringTools::timeToString(ms / 1000));
    timeText_->sizeToFit();
    const gfx::Rect call = callText_->frame();
    const double h = timeText_->frame().height();
    // The label is centred vertically in the card. With a card 50 high and a label 19 high, y is
    // (50 - 19) / 2 = 15.5.
    timeText_->setFrame({call.maxX() + 10, (cellContentView()->bounds().height() - h) / 2,
                         timeText_->frame().width(), h});
}

void ZVChatStrangerTableViewCell::updateCallStatus() {
    // These are the defaults. A read message overrides them first, so a read message never shows
    // the preparing state. A preparing call keeps the recall icon.
    const char* text = "未接来电";
    const char* colour = "fff000";
    rightIconName_ = "list_stranger_recall";
    if (message_ && message_->hasRead) {
        text = "已接来电";
        colour = "7e7e7e";
        rightIconName_ = "list_stranger_profile";
    } else if (message_ &&
               ZVMessageManager::sharedInstance().isCallMessagePreparingToCall(message_)) {
        text = "准备来电";
        colour = "7e7e7e";
    }
    callText_->setText(text);
    callText_->setTextColor(colorWithHexColorString(colour, 1));
    callText_->sizeToFit();
    const gfx::Rect card = cellContentView()->bounds();
    const gfx::Rect avatar = userAvatar_->frame();
    const double h = callText_->frame().height();
    callText_->setFrame(
        {avatar.maxX() + 10, (card.height() - h) / 2, callText_->frame().width(), h});

    imageRightIcon_->setImage(gfx::Image::named(rightIconName_));
    imageRightIcon_->sizeToFit();
    const gfx::Size icon = imageRightIcon_->frame().size;
    // The icon sits 12 in from the card's right edge and is centred vertically.
    imageRightIcon_->setFrame({card.width() - 12 - icon.width, (card.height() - icon.height) / 2,
                               icon.width, icon.height});
}

void ZVChatStrangerTableViewCell::onDelete() {
    // The delegate is held weakly, so once the screen is gone the button does nothing.
    if (auto d = delegate()) d->onDeleteStrangerCell(*this, message_);
}

void ZVChatStrangerTableViewCell::onMessageResourceCallStatus(
    const std::shared_ptr<ZVMessage>& message, unsigned long) {
    // Notices are matched by messageId, so a row whose message has no id ignores them all. The
    // status argument is unused: updateCallStatus recomputes the state from message_.
    if (!message_ || !message || !message_->messageId || message->messageId != message_->messageId)
        return;
    updateCallStatus();
}

void ZVChatStrangerTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // Reuse closes an open card without animation, so the next message does not appear slid open.
    if (isDeleting()) closeAtOnce();
    // Cancelling stops an avatar that arrives late for the previous message from landing on the
    // reused row.
    avatarLoad_.cancelCurrentLoad();
    userAvatar_->setImage(nullptr);
}
