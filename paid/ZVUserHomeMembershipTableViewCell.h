#pragma once

#include <nlohmann/json_fwd.hpp>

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

// The first row of every user home page: "会员" with the member count, the
// avatars of up to five recent members and, on another user's page, the
// button that offers to join, shows the card or renews. The page attaches
// the button's action and opens the member list on a tap of the row.
class ZVUserHomeMembershipTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "membership";
    static constexpr std::size_t kAvatarSlots = 5;
    static double cellHeight() { return 113.5; }

    explicit ZVUserHomeMembershipTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kIdentifier);

    // isMy hides the button; otherwise its image follows the viewer's
    // membership status (none: 0): 0 join, 1 card, 2 renew; any other value
    // leaves the image as it was.
    void updateCellWithUserInfoExt(const std::shared_ptr<UserInfoExt>& ext, bool isMy);

    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }
    const std::shared_ptr<ui::Button>& buttonBeMembership() const { return buttonBeMembership_; }
    // In slot order.
    const std::vector<std::shared_ptr<ui::ImageView>>& imageViewMemberships() const {
        return imageViewMemberships_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewArrow() const { return arrow_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<const nlohmann::json> memberships_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelCount_;
    std::vector<std::shared_ptr<ui::ImageView>> imageViewMemberships_;
    std::shared_ptr<ui::Button> buttonBeMembership_;
    std::shared_ptr<ui::ImageView> arrow_;
    std::shared_ptr<ui::View> topLine_;
    std::shared_ptr<ui::View> bottomLine_;
};
