/*
 * Builds and places a member row: a round 50-point avatar 12 points from the left, then the
 * nickname above the membership number. updateCellByMembershipUserModel fills the views from a
 * record, or blanks them for null, and asks for layout. layoutSubviews then places everything
 * inside the content view's current bounds.
 */
#include "paid/ZVMyMembershipListCell.h"

#include <algorithm>

#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "paid/ZVMembershipModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {
constexpr double kAvatar = 50, kLeft = 12, kGap = 12;
}

ZVMyMembershipListCell::ZVMyMembershipListCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The style argument is ignored; the cell is always built with the default style.
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    contentView()->setBackgroundColor(gfx::Color::whiteColor());

    imageViewHead_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kAvatar, kAvatar});
    imageViewHead_->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Half the side rounds the square into a circle.
    imageViewHead_->layer()->setCornerRadius(kAvatar / 2);
    imageViewHead_->setClipsToBounds(true);
    contentView()->addSubview(imageViewHead_);

    labelNickname_ = std::make_shared<ui::Label>();
    labelNickname_->setTextColor(gfx::Color::black());
    labelNickname_->setFont(gfx::Font::systemFont(16));
    contentView()->addSubview(labelNickname_);

    labelMembershipNum_ = std::make_shared<ui::Label>();
    labelMembershipNum_->setTextColor(colorWithHexColorString("a4a4a4", 1));
    labelMembershipNum_->setFont(gfx::Font::systemFont(10));
    contentView()->addSubview(labelMembershipNum_);
}

void ZVMyMembershipListCell::updateCellByMembershipUserModel(
    const std::shared_ptr<ZVMembershipUserModel>& member) {
    // A null member or a missing avatar leads to an empty URL, so the placeholder stays.
    const auto url = ZVHelp::imageUrl80_80(member ? member->avatarUrl : std::nullopt);
    zor_setImageWithURLKeepingPlaceholder(imageViewHead_, url.value_or(""),
                                          gfx::Image::named("headpic_defult"));
    labelNickname_->setText(member ? member->nickName.value_or("") : "");
    const auto no = member ? member->no : std::nullopt;
    // Number 7 reads "7号会员"; with no number only "号会员" is shown.
    labelMembershipNum_->setText((no ? std::to_string(*no) : std::string()) + "号会员");
    // Text lengths change, so sizes are measured again at the next layout.
    setNeedsLayout();
}

void ZVMyMembershipListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto content = contentView()->bounds();
    // Centred vertically: a content height of 65 puts the avatar at y 7.5.
    imageViewHead_->setFrame({kLeft, (content.height() - kAvatar) / 2, kAvatar, kAvatar});
    // With these constants the text starts at 12 + 50 + 12 = 74.
    const double x = imageViewHead_->frame().maxX() + kGap;
    // Clamped at zero so narrow content never gives a negative width.
    const double width = std::max(0.0, content.width() - x - kGap);
    // The nickname's box is 16 points high from 15 down; its line, taller
    // than that, is centred on the box rather than cut.
    const gfx::Rect nickBox{x, 15, width, 16};
    // A fitted height of 19 against the box's mid line at 23 puts the label at 13.5.
    const double nickHeight = std::max(16.0, labelNickname_->sizeThatFits({width, 100}).height);
    labelNickname_->setFrame({x, nickBox.midY() - nickHeight / 2, width, nickHeight});
    const double numHeight = labelMembershipNum_->sizeThatFits({width, 100}).height;
    // Hangs 12 points below the box's bottom edge, at y 43.
    labelMembershipNum_->setFrame({x, nickBox.maxY() + 12, width, numHeight});
}
