/*
 * Builds the layout both message rows share. It stacks the stretched background, the button and
 * then the white card, so the card covers the button until it slides. Subclasses supply shift()
 * for the slide distance, canOpen() to gate the swipes and onDelete() for the button. Left and
 * right swipe recognizers call changeDeleting. That function animates the card's centre by shift()
 * and keeps isDeleting_ in step, while closeAtOnce puts the card back at the frame stored at
 * construction.
 */
#include "messaging/screens/ZVChatSwipeRow.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

ZVChatSwipeRow::ZVChatSwipeRow(std::string reuseIdentifier, double height, const gfx::Rect& card,
                               const gfx::Rect& button)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      closedCard_(card) {
    setBackgroundColor(gfx::Color::clear());
    contentView()->setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    auto background = gfx::Image::named("list_chat_bg");
    // If the image is missing, the view is created with no image. Otherwise the image stretches
    // with 20-point caps.
    cellBackgroundImageView_ =
        std::make_shared<ui::ImageView>(background ? background->stretchable(20, 20) : nullptr);
    cellBackgroundImageView_->setFrame({0, 0, ui::Screen::main().bounds().width(), height});
    contentView()->addSubview(cellBackgroundImageView_);

    btnDelete_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnDelete_->setFrame(button);
    btnDelete_->setBackgroundColor(colorWithHexColorString("de6571", 1));
    btnDelete_->setTitleColor(gfx::Color::whiteColor());
    btnDelete_->layer()->setCornerRadius(5);
    btnDelete_->setClipsToBounds(true);
    // The lambda captures this and calls the virtual onDelete, so the subclass's override handles
    // the tap.
    btnDelete_->addTarget([this](ui::Control&) { onDelete(); }, ui::ControlEvents::TouchUpInside,
                          this);
    contentView()->addSubview(btnDelete_);

    cellContentView_ = std::make_shared<ui::View>(card);
    cellContentView_->setBackgroundColor(gfx::Color::whiteColor());
    cellContentView_->layer()->setCornerRadius(5);
    // The card is added last so that it sits above the button and hides it while closed.
    contentView()->addSubview(cellContentView_);

    for (unsigned direction :
         {ui::SwipeGestureRecognizer::Left, ui::SwipeGestureRecognizer::Right}) {
        auto recognizer =
            std::make_shared<ui::SwipeGestureRecognizer>([this, direction](ui::GestureRecognizer&) {
                // canOpen gates both directions, so a row that cannot open also ignores the
                // closing swipe. A right swipe on a closed row is a no-op through changeDeleting's
                // early return.
                if (canOpen()) changeDeleting(direction == ui::SwipeGestureRecognizer::Left);
            });
        recognizer->setDirection(direction);
        addGestureRecognizer(recognizer);
    }
}

void ZVChatSwipeRow::changeDeleting(bool deleting) {
    // Without this check, two left swipes would slide the card twice as far.
    if (deleting == isDeleting_) return;
    isDeleting_ = deleting;
    gfx::Point centre = cellContentView_->center();
    // For example, with a 357-wide card at x 9 and a shift of 50, the centre x moves from 187.5 to
    // 137.5 when opening and back when closing.
    centre.x += deleting ? -shift() : shift();
    auto card = cellContentView_;
    ui::View::animate(0.1, [card, centre] { card->setCenter(centre); });
}

void ZVChatSwipeRow::closeAtOnce() {
    isDeleting_ = false;
    // Setting the frame directly discards any slide still in progress, so both the flag and the
    // position are reset together.
    cellContentView_->setFrame(closedCard_);
}
