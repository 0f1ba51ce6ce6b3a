#pragma once

#include <vector>

#include "paid/ZVRewardCardCell.h"

namespace ui {
class ImageView;
}

// A row of my rewards: the reward card with the entry count and end time
// under the hairline and the entrants' avatars along its lower right edge,
// the first one crowned and larger.
class ZVMyRewardCell : public ZVRewardCardCell {
  public:
    static constexpr double kFirstSide = 35;
    static constexpr double kOtherSide = 25;

    ZVMyRewardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) override;

    // The avatar and crown views of the last fill, in the order added.
    const std::vector<std::shared_ptr<ui::View>>& viewJoinUsers() const { return viewJoinUsers_; }

  protected:
    void layoutRow() override;

  private:
    void placeJoinUsers(const ZVRewardModel& reward);
    void placeAvatars();

    std::vector<std::shared_ptr<ui::View>> viewJoinUsers_;
    // In list order; the first is the crowned one.
    std::vector<std::shared_ptr<ui::ImageView>> avatars_;
    std::shared_ptr<ui::ImageView> crown_;
};
