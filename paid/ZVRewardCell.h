#pragma once

#include "paid/ZVRewardCardCell.h"

class ZVAvatarView;

// A row of the reward list: the reward card with its publisher's avatar and
// nickname under the hairline.
class ZVRewardCell : public ZVRewardCardCell {
  public:
    ZVRewardCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) override;

    const std::shared_ptr<ZVAvatarView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }

  protected:
    void layoutRow() override;

  private:
    std::shared_ptr<ZVAvatarView> imageViewAvatar_;
    std::shared_ptr<ui::Label> labelNickName_;
};
