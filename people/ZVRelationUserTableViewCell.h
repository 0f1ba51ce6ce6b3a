/*
 * Declares the avatar-and-nickname user row. setUserInfo fills it, and kRowHeight is the height it
 * centres the name against.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class UserInfo;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A plain user row (avatar and nickname) for a row 73 points high.
class ZVRelationUserTableViewCell : public ui::TableViewCell {
  public:
    static constexpr double kRowHeight = 73;

    explicit ZVRelationUserTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = {});

    void setUserInfo(const std::shared_ptr<UserInfo>& userInfo);

    const std::shared_ptr<ui::ImageView>& userAvatar() const { return userAvatar_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }

  private:
    std::shared_ptr<ui::ImageView> userAvatar_;
    std::shared_ptr<ui::Label> labelNickName_;
};
