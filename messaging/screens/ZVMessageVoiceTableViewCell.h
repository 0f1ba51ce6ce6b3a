#pragma once

#include <string>

#include "messaging/screens/ZVMessageCallRecordCell.h"

// A recorded voice message as a call record; the replay mark shows on an
// answered call that may be heard again.
class ZVMessageVoiceTableViewCell : public ZVMessageCallRecordCell {
  public:
    static constexpr const char* kReuseIdentifier = "VoiceCell";

    explicit ZVMessageVoiceTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier)
        : ZVMessageCallRecordCell(style, std::move(reuseIdentifier)) {}

    int getVoiceMessageStatus() const { return callState(); }

  protected:
    std::string titleForState(int state) const override;
    std::string ownTitle() const override { return "Call"; }
    std::string iconForState(int state) const override;
    void placeContent(bool ownSide) override;
    void open() override;
};
