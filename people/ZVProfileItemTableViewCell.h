#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// A menu row of the profile screen: icon and title on the left, a detail
// text on the right, a disclosure arrow.
class ZVProfileItemTableViewCell : public ui::TableViewCell {
  public:
    explicit ZVProfileItemTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
        std::string reuseIdentifier = {})
        : ui::TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
        (void)style;
        setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
};
