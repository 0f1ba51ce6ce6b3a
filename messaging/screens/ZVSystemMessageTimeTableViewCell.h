/*
 * Declares the time separator row, which a table registers under kReuseIdentifier and fills
 * through setMessage.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class ZVSystemMessageTime;

// The time separator of a conversation: a small rounded label centred on
// the screen.
class ZVSystemMessageTimeTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "SystemMessageTimeCell";

    explicit ZVSystemMessageTimeTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    // Stores the message and refits the label at once; null shows an empty label.
    void setMessage(const std::shared_ptr<ZVSystemMessageTime>& message);
    // 35 points holds the 20-point label at y 7.5, with 7.5 points left below it.
    static double getCellHeight() { return 35; }

    const std::shared_ptr<ZVSystemMessageTime>& message() const { return message_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }

  private:
    void updateByMessage();

    std::shared_ptr<ZVSystemMessageTime> message_;
    std::shared_ptr<ui::Label> labelTime_;
};
