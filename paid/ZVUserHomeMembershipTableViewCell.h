#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

class UserInfoExt;

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// PLACEHOLDER: the memberships row of the user home page: recent members' avatars, the member
// count and the join/card button by status only; no row title art or member-list styling.
class ZVUserHomeMembershipTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "membership";
    static constexpr std::size_t kAvatarSlots = 5;
    static double cellHeight() { return 113.5; }

    explicit ZVUserHomeMembershipTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kIdentifier);

    // isMy hides the button; otherwise its image follows the membership status
    // (0 join, 1 card, 2 renew; other values leave it).
    void updateCellWithUserInfoExt(const std::shared_ptr<UserInfoExt>& ext, bool isMy);

    const std::shared_ptr<ui::Button>& buttonBeMembership() const { return buttonBeMembership_; }
    const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& avatars() const { return avatars_; }

  private:
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelCount_;
    std::shared_ptr<ui::Button> buttonBeMembership_;
    std::vector<std::shared_ptr<ui::ImageView>> avatars_;
};
