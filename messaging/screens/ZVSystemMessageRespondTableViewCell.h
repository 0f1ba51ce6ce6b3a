#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class ZVSystemMessageRespond;

// The row of a message that still waits for an answer: how long it may be
// answered, worked out once each time the row is configured (it does not
// count down on screen), and a "回复" button while there is time left.
class ZVSystemMessageRespondTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "SystemMessageRespondCell";

    // Always the default style.
    explicit ZVSystemMessageRespondTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setMessage(const std::shared_ptr<ZVSystemMessageRespond>& message);
    static double getCellHeight() { return 31; }
    // Broadcasts OnMessageRespond with the row's record.
    void onRespondClick();

    const std::shared_ptr<ZVSystemMessageRespond>& message() const { return message_; }
    const std::shared_ptr<ui::Label>& labelTimeText() const { return labelTimeText_; }
    const std::shared_ptr<ui::Button>& btnRespond() const { return btnRespond_; }

  private:
    void updateByMessage();

    std::shared_ptr<ZVSystemMessageRespond> message_;
    std::shared_ptr<ui::Label> labelTimeText_;
    std::shared_ptr<ui::Button> btnRespond_;
};
