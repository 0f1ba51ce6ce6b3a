/*
 * Sizes the separator to its text. The constructor places a 50-point label centred on the screen
 * at y 7.5, and updateByMessage refits it to the message's time string plus padding, keeping it
 * centred.
 */
#include "messaging/screens/ZVSystemMessageTimeTableViewCell.h"

#include "messaging/ZVSystemMessage.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

ZVSystemMessageTimeTableViewCell::ZVSystemMessageTimeTableViewCell(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      labelTime_(std::make_shared<ui::Label>(
          gfx::Rect{(ui::Screen::main().size().width - 50) / 2, 7.5, 50, 20})) {
    setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    labelTime_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelTime_->setFont(gfx::Font::systemFont(11));
    labelTime_->setTextAlignment(gfx::TextAlignment::Center);
    labelTime_->setBackgroundColor(gfx::Color::clear());
    labelTime_->layer()->setCornerRadius(10);
    labelTime_->setClipsToBounds(true);
    contentView()->addSubview(labelTime_);
}

void ZVSystemMessageTimeTableViewCell::setMessage(
    const std::shared_ptr<ZVSystemMessageTime>& message) {
    message_ = message;
    updateByMessage();
}

void ZVSystemMessageTimeTableViewCell::updateByMessage() {
    // A null message empties the label, leaving an 18-point blank pill.
    labelTime_->setText(message_ ? message_->getTimeString() : std::string());
    labelTime_->sizeToFit();
    // The 18 points give 9 points of room on each side, inside the rounded corners; a 40-point
    // text yields a 58-point label.
    const double width = labelTime_->frame().size.width + 18;
    labelTime_->setFrame({(ui::Screen::main().size().width - width) / 2, 7.5, width, 20});
}
