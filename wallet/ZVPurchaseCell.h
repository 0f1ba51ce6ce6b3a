#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// One currency pack of the recharge screen: its name on the left, its price
// in a rounded outline on the right, a hairline along the bottom.
class ZVPurchaseCell : public ui::TableViewCell {
  public:
    ZVPurchaseCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    // The price in the currency style of the locale and currency ("¥6.00").
    void updateCellWithName(const std::string& name, double price, const std::string& priceLocale,
                            const std::string& currencyCode);

    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelPrice() const { return labelPrice_; }

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelPrice_;
};
