#pragma once

#include <memory>
#include <string>

#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVMessageCell.h"
#include "platform/ui/Label.h"

// A hello-ticket hand-out: "我正在发聊天券，" and a link-style button to grab
// one, grey once the ticket counts as obtained. The grab itself belongs to
// the conversation screen; the row asks for it and hears the outcome as its
// message's ticket delegate.
class ZVMessageTicketTableViewCell : public ZVMessageCell, public ZVTicketMessageDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "TicketCell";

    explicit ZVMessageTicketTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    // Also makes the row the message's ticket delegate.
    void setMessage(const std::shared_ptr<ZVTicketMessage>& message);
    void updateForObtain(bool obtained);
    static double getCellHeight() { return 69; }
    // Nothing once obtained; otherwise asks the screen for the ticket.
    void onObtainTicketClick();
    // Applies a callback about the shown message (same server id) only.
    void onTicketMessageObtained(const std::shared_ptr<ZVTicketMessage>& message) override;

    std::optional<long long> senderUid() const override;
    const std::shared_ptr<ZVTicketMessage>& message() const { return message_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::Button>& btnReceive() const { return btnReceive_; }

  private:
    void updateByMessage();

    std::shared_ptr<ZVTicketMessage> message_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::Button> btnReceive_;
};
