#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class UserRecommendServerModel;
class ZVAvatarView;
namespace ui {
class Label;
}

// PLACEHOLDER: the user row of a people table: avatar and nickname only; no billboard place
// mark, like count, sign, sex or follow state.
class ZVContactCell : public ui::TableViewCell {
  public:
    explicit ZVContactCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    // Without billboard place mark and like count.
    void updateCellByUserRecommendServerModel(
        const std::shared_ptr<UserRecommendServerModel>& user);

    const std::shared_ptr<ZVAvatarView>& avatarView() const { return avatar_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return nickName_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ZVAvatarView> avatar_;
    std::shared_ptr<ui::Label> nickName_;
};
