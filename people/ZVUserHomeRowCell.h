#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// The common look of the user home page's content rows: a grey band of 12
// points above a white panel, hairlines of "d9d9d9" under the band and along
// the bottom edge, and the row's title at the panel's top left.
class ZVUserHomeRowCell : public ui::TableViewCell {
  public:
    static constexpr double kBandHeight = 12;
    static constexpr double kTitleHeight = 25;
    static constexpr double kMargin = 12;

    ZVUserHomeRowCell(std::string reuseIdentifier, const std::string& title);

    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    // The bottom of the title in the content view.
    static double titleBottom() { return kBandHeight + kTitleHeight; }
    // The width the rows lay out in: the screen's.
    static double rowWidth();

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::View> topLine_;
    std::shared_ptr<ui::View> bottomLine_;
};
