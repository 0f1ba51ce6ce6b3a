/*
 * Declares the member row cell, with the reuse identifier and fixed row height its list uses.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVMembershipUserModel;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One member of a user: avatar, nickname and "%@号会员", with the disclosure
// mark; 65 points high.
class ZVMyMembershipListCell : public ui::TableViewCell {
  public:
    // The member list registers and dequeues the cell under this name.
    static constexpr const char* kIdentifier = "cell";
    static constexpr double kRowHeight = 65;

    // The style is accepted but not used; the cell always takes the default style.
    explicit ZVMyMembershipListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = kIdentifier);

    // Accepts null, showing the placeholder avatar and a bare "号会员".
    void updateCellByMembershipUserModel(const std::shared_ptr<ZVMembershipUserModel>& member);

    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelMembershipNum() const { return labelMembershipNum_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelMembershipNum_;
};
