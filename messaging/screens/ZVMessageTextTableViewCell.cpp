#include "messaging/screens/ZVMessageTextTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "feed/ZVReplyModel.h"
#include "messaging/ZVMessageKinds.h"
#include "platform/graphics/TextLayout.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kFontSize = 16;

}  // namespace

ZVMessageTextTableViewCell::ZVMessageTextTableViewCell(ui::TableViewCellStyle style,
                                                       std::string reuseIdentifier)
    : ZVMessageReplyableCell(style, std::move(reuseIdentifier), ZVMessageBubbleView::Chat, 10),
      labelContent_(std::make_shared<ui::Label>()) {
    labelContent_->setFont(gfx::Font::systemFont(kFontSize));
    labelContent_->setBackgroundColor(gfx::Color::clear());
    labelContent_->setTextAlignment(gfx::TextAlignment::Left);
    labelContent_->setNumberOfLines(0);
    labelContent_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    messageView()->addSubview(labelContent_);
}

gfx::Size ZVMessageTextTableViewCell::measureText(const std::optional<std::string>& text,
                                                  double maxWidth) {
    if (isNull(text)) return {0, 0};
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(kFontSize);
    const unsigned options =
        gfx::UsesLineFragmentOrigin | gfx::UsesFontLeading | gfx::TruncatesLastVisibleLine;
    const gfx::Size box = gfx::TextLayout::boundingRect(gfx::AttributedString(*text, attributes),
                                                        {maxWidth, 0}, options)
                              .size;
    // Whole points, as the platform asks of a measured size that sizes views:
    // rows and bubbles then start on whole pixels and their stretched
    // artwork shows no seams.
    return {std::ceil(box.width), std::ceil(box.height)};
}

double ZVMessageTextTableViewCell::tallBubbleThreshold() {
    // 45 points hold one line of the phone's 16-point font with room to
    // spare; the fonts here (CJK fallbacks) have taller lines, so one line of
    // them counts as one line too.
    static const double oneLine = measureText("测Ag", 0).height;
    return std::max(45.0, oneLine + 24);
}

double ZVMessageTextTableViewCell::getCellHeight(const std::optional<std::string>& text) {
    return getCellHeight(text, Conversation);
}

double ZVMessageTextTableViewCell::getCellHeight(const std::optional<std::string>& text,
                                                 int messageCellType) {
    if (isNull(text)) return 64;
    const double th = measureText(text, screenWidth() - 155).height;
    const double offset = messageCellType == Reply ? kReplyOffset : 0;
    return offset + (th + 24 > tallBubbleThreshold() ? th + 43 : 64);
}

void ZVMessageTextTableViewCell::setMessage(const std::shared_ptr<ZVMessage>& message,
                                            const std::optional<std::string>& content) {
    ensureObserving();
    takeMessage(message);
    content_ = content;
    textColorHex_ = std::dynamic_pointer_cast<ZVReceiveGiftMessage>(message) ? "ff8c47" : "4D4D4E";
    updateByMessage();
}

void ZVMessageTextTableViewCell::updateCellWithReplyModel(const ZVReplyModel& reply) {
    ensureObserving();
    takeReply(reply);
    content_ = reply.content;
    updateByMessage();
}

void ZVMessageTextTableViewCell::updateByMessage() {
    const double w = screenWidth();
    const bool own = !fromLeft();
    const gfx::Size text = measureText(content_, w - 140);
    labelContent_->setFrame({own ? 10.0 : 19.0, 12, text.width, text.height});
    labelContent_->setText(content_.value_or(""));
    labelContent_->setTextColor(colorWithHexColorString(textColorHex_, 1));

    const double offset = replyOffset();
    const gfx::Size bubble{text.width + 29, text.height + 24};
    placeBubble(own ? gfx::Rect{w - 61 - bubble.width, 10, bubble.width, bubble.height}
                    : gfx::Rect{61, offset + 10, bubble.width, bubble.height},
                own);
    placeReplyParts(4);
    trackSendStatus();
    placeAvatar(own, offset + bubble.height + 10 - kAvatarSide);
    loadAvatar();
}
