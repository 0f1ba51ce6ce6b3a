#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// A settings row with a hairline under it, and above it when it is the first
// row of its group.
class SettingTableViewCell : public ui::TableViewCell {
  public:
    explicit SettingTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = {});

    bool isFirstCell() const { return isFirstCell_; }
    void setIsFirstCell(bool first);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    bool isFirstCell_ = false;
};
