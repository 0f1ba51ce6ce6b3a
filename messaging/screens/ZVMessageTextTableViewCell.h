#pragma once

#include <memory>
#include <optional>
#include <string>

#include "messaging/screens/ZVMessageReplyableCell.h"

// A text in a chat bubble: chat texts, received gifts (in orange) and, in the
// event detail, text replies as reply rows.
class ZVMessageTextTableViewCell : public ZVMessageReplyableCell {
  public:
    static constexpr const char* kReuseIdentifier = "TextCell";
    static constexpr const char* kReplyReuseIdentifier = "publishDetailCellReuseIdentifier";

    explicit ZVMessageTextTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setMessage(const std::shared_ptr<ZVMessage>& message,
                    const std::optional<std::string>& content);
    // Keeps the message and text colour of the last setMessage.
    void updateCellWithReplyModel(const ZVReplyModel& reply);

    // The row height of a conversation text.
    static double getCellHeight(const std::optional<std::string>& text);
    // Measured 15 points narrower than the text is drawn, so the row may
    // leave more room than the text needs, never less.
    static double getCellHeight(const std::optional<std::string>& text, int messageCellType);
    // The bounding box of a text in the 16-point system font within a width,
    // raised to whole points.
    static gfx::Size measureText(const std::optional<std::string>& text, double maxWidth);
    // A bubble taller than this holds more than one line: the row grows.
    static double tallBubbleThreshold();

    const std::optional<std::string>& content() const { return content_; }
    const std::string& textColorHex() const { return textColorHex_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }

  private:
    void updateByMessage();

    std::optional<std::string> content_;
    std::string textColorHex_ = "4D4D4E";
    std::shared_ptr<ui::Label> labelContent_;
};
