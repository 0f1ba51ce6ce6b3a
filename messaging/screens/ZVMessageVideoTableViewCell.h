#pragma once

#include <string>

#include "messaging/screens/ZVMessageCallRecordCell.h"

// A recorded video message as a call record, the camera icon first.
class ZVMessageVideoTableViewCell : public ZVMessageCallRecordCell {
  public:
    static constexpr const char* kReuseIdentifier = "VideoCell";

    explicit ZVMessageVideoTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier)
        : ZVMessageCallRecordCell(style, std::move(reuseIdentifier)) {}

    int getVideoMessageStatus() const { return callState(); }

  protected:
    std::string titleForState(int state) const override;
    std::string ownTitle() const override { return "视频"; }
    std::string iconForState(int state) const override;
    void placeContent(bool ownSide) override;
    void open() override;
};
