#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class AccountModel;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One recommended user of the new-user guide: round avatar, nickname with the
// authentication mark, and the selection mark under them.
class NewGuideUserCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit NewGuideUserCollectionViewCell(const gfx::Rect& frame = {});

    void updateCellByUserRecommendServerModel(const std::shared_ptr<AccountModel>& user);
    bool isChecked() const { return isChecked_; }
    // "guide_follow_select_done" when checked, else "guide_follow_select".
    void setIsChecked(bool checked);

    const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::ImageView>& authenticationImageView() const {
        return authenticationImageView_;
    }
    const std::shared_ptr<ui::ImageView>& checkImageView() const { return checkImageView_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> avatarImageView_;
    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::ImageView> authenticationImageView_;
    std::shared_ptr<ui::ImageView> checkImageView_;
    bool isChecked_ = false;
};
