#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// The withdrawal rules: Alipay only, when requests are taken and paid, and
// the rate by amount. The income screen registers it but lists no such row.
class ZVIncomeDescriptionTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ZVIncomeDescriptionTableViewCell";
    static double getHeight() { return 300; }

    ZVIncomeDescriptionTableViewCell(ui::TableViewCellStyle style,
                                     const std::string& reuseIdentifier);

    const std::shared_ptr<ui::Label>& descriptionTitle() const { return descriptionTitle_; }
    const std::shared_ptr<ui::Label>& descriptionContent() const { return descriptionContent_; }

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::shared_ptr<ui::Label> descriptionTitle_;
    std::shared_ptr<ui::Label> descriptionContent_;
};
