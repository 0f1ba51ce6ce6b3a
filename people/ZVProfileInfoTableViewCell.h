#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class UserInfo;
namespace ui {
class Button;
class ImageView;
class View;
}  // namespace ui

// The profile screen's user row: avatar, nickname button and authentication
// mark. A tap on the avatar or the name posts "profileEditUserInfo".
class ZVProfileInfoTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kEditNotification = "profileEditUserInfo";

    explicit ZVProfileInfoTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = {});

    void updateUserInfo(const std::shared_ptr<UserInfo>& userInfo);

    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Button>& buttonNickName() const { return buttonNickName_; }
    const std::shared_ptr<ui::ImageView>& imageAuthenticationView() const {
        return imageAuthenticationView_;
    }
    // Never created by the cell.
    const std::shared_ptr<ui::View>& viewSeparateLine() const { return viewSeparateLine_; }

  private:
    void placeMark();

    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::Button> buttonNickName_;
    std::shared_ptr<ui::ImageView> imageAuthenticationView_;
    std::shared_ptr<ui::View> viewSeparateLine_;
};
