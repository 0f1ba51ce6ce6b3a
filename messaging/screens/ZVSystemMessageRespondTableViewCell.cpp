/*
 * Fills a respond row from its message's expiry. updateByMessage turns the millisecond expire time
 * into seconds left against the current clock. It then either shows a left-aligned expired notice
 * and hides the button, or shows the remaining time at x 74 with the button after it. A tap
 * broadcasts the row's record to each ZVConversationMessageDelegate listener.
 */
#include "messaging/screens/ZVSystemMessageRespondTableViewCell.h"

#include <cmath>
#include <cstdio>

#include "app/ZVExtensionCenter.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

namespace {

// The rows' texts sit in the top 22 points.
constexpr double kLineHeight = 22;

// Splits seconds into zero-padded hours, minutes and seconds: 3725 gives 01:02:05, and hours past
// 99 simply take more digits.
std::string remainingTime(long long left) {
    const long long hours = left / 3600;
    const long long minutes = left / 60 - hours * 60;
    const long long seconds = left % 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    return text;
}

}  // namespace

ZVSystemMessageRespondTableViewCell::ZVSystemMessageRespondTableViewCell(
    ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      labelTimeText_(std::make_shared<ui::Label>()),
      btnRespond_(std::make_shared<ui::Button>()) {
    setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    labelTimeText_->setTextColor(colorWithHexColorString("4D4D4E", 1));
    labelTimeText_->setFont(gfx::Font::systemFont(16));
    labelTimeText_->setTextAlignment(gfx::TextAlignment::Left);
    labelTimeText_->setBackgroundColor(gfx::Color::clear());
    contentView()->addSubview(labelTimeText_);
    btnRespond_->addTarget([this](ui::Control&) { onRespondClick(); },
                           ui::ControlEvents::TouchUpInside, this);
    contentView()->addSubview(btnRespond_);
}

void ZVSystemMessageRespondTableViewCell::setMessage(
    const std::shared_ptr<ZVSystemMessageRespond>& message) {
    message_ = message;
    updateByMessage();
}

void ZVSystemMessageRespondTableViewCell::updateByMessage() {
    const auto now = static_cast<long long>(std::floor(foundation::nowSeconds()));
    // A missing message or expire time counts as 0, which leaves a negative remainder and shows
    // the row as expired.
    const long long expire = message_ ? message_->expireTime().value_or(0) : 0;
    // An expiry of 90,000 ms at a clock of 30 s leaves 60 seconds; exactly 0 left still counts as
    // answerable.
    const long long left = expire / 1000 - now;
    if (left < 0) {
        labelTimeText_->setText("已经过期，不能回复");
        labelTimeText_->sizeToFit();
        const gfx::Size s = labelTimeText_->frame().size;
        labelTimeText_->setFrame({0, (kLineHeight - s.height) / 2, s.width, s.height});
        btnRespond_->setHidden(true);
        return;
    }
    labelTimeText_->setText("回复剩余时间 " + remainingTime(left));
    labelTimeText_->sizeToFit();
    const gfx::Size label = labelTimeText_->frame().size;
    labelTimeText_->setFrame({74, (kLineHeight - label.height) / 2, label.width, label.height});

    btnRespond_->setTitle("回复");
    btnRespond_->setTitleColor(colorWithHexColorString("4a90e2", 1));
    btnRespond_->titleLabel()->setFont(gfx::Font::systemFont(16));
    btnRespond_->sizeToFit();
    const gfx::Size button = btnRespond_->frame().size;
    // The button ends 148 points in from the screen's right edge, so on a 375-point screen a
    // 32-point button starts at 195.
    double x = ui::Screen::main().size().width - 148 - button.width;
    // A long text on a narrow screen pushes the button after it.
    if (x < label.width + 74) x = label.width + 74 + 20;
    // Continuing the example, a 150-point label ends at 224, past 195, so the button moves to 244.
    btnRespond_->setFrame({x, (kLineHeight - button.height) / 2, button.width, button.height});
    btnRespond_->setHidden(false);
}

void ZVSystemMessageRespondTableViewCell::onRespondClick() {
    // The local copy hands listeners the message the row held at tap time, even if one of them
    // reconfigures this row.
    auto record = message_;
    zvbus::broadcast<ZVConversationMessageDelegate>(
        [&](ZVConversationMessageDelegate& d) { d.OnMessageRespond(record); });
}
