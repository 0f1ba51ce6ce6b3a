/*
 * Shows one recommended user. The constructor builds the four subviews once; the update and
 * setIsChecked change their content and ask for layout; layoutSubviews stacks them centred in the
 * cell, with the avatar on top, the nickname and the authentication mark to its right below it,
 * and the check mark at the bottom.
 */
#include "people/NewGuideUserCollectionViewCell.h"

#include <algorithm>

#include "account/AccountModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kAvatarSide = 60;
constexpr double kAvatarTop = 8;
}  // namespace

NewGuideUserCollectionViewCell::NewGuideUserCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    contentView()->setBackgroundColor(gfx::Color::whiteColor());
    // The default picture is shown at build time, and each update passes it again as the
    // placeholder.
    avatarImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("headpic_defult"));
    // A corner radius of half the 60-point side makes the avatar round, and the mask clips the
    // picture to that circle.
    avatarImageView_->layer()->setCornerRadius(kAvatarSide / 2);
    avatarImageView_->layer()->setMasksToBounds(true);
    avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    labelNickName_ = std::make_shared<ui::Label>();
    labelNickName_->setFont(gfx::Font::systemFont(16));
    labelNickName_->setTextColor(gfx::Color::black());
    authenticationImageView_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("mine_authentication"));
    checkImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("guide_follow_select"));
    for (const std::shared_ptr<ui::View>& v :
         {std::static_pointer_cast<ui::View>(avatarImageView_),
          std::static_pointer_cast<ui::View>(labelNickName_),
          std::static_pointer_cast<ui::View>(authenticationImageView_),
          std::static_pointer_cast<ui::View>(checkImageView_)})
        contentView()->addSubview(v);
}

void NewGuideUserCollectionViewCell::updateCellByUserRecommendServerModel(
    const std::shared_ptr<AccountModel>& user) {
    // A null user or a missing avatar URL gives an empty URL, and a missing nickname gives an
    // empty label.
    zor_setImageWithURLKeepingPlaceholder(avatarImageView_,
                                          user ? user->avatarUrl.value_or("") : "",
                                          gfx::Image::named("headpic_defult"));
    labelNickName_->setText(user ? user->nickName.value_or("") : "");
    setNeedsLayout();
}

void NewGuideUserCollectionViewCell::setIsChecked(bool checked) {
    isChecked_ = checked;
    checkImageView_->setImage(
        gfx::Image::named(checked ? "guide_follow_select_done" : "guide_follow_select"));
    setNeedsLayout();
}

void NewGuideUserCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    avatarImageView_->setFrame(
        {(b.width() - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide});
    // The nickname keeps its natural size, but its width is capped at the cell width less 20 and
    // never below zero: an 80-point cell allows at most 60.
    auto nick = labelNickName_->sizeThatFits({0, 0});
    nick.width = std::min(nick.width, std::max(0.0, b.width() - 20));
    // 8 + 60 + 8 = 76 points from the top, which is 8 below the avatar.
    const double nickTop = kAvatarTop + kAvatarSide + 8;
    labelNickName_->setFrame({(b.width() - nick.width) / 2, nickTop, nick.width, nick.height});
    const auto mark = authenticationImageView_->sizeThatFits({0, 0});
    // The mark starts 5 points past the nickname's right edge and is not counted in centring the
    // nickname.
    authenticationImageView_->setFrame(
        {labelNickName_->frame().maxX() + 5, nickTop, mark.width, mark.height});
    const auto check = checkImageView_->sizeThatFits({0, 0});
    // The check mark is centred horizontally, 4 points under the nickname.
    checkImageView_->setFrame({(b.width() - check.width) / 2, labelNickName_->frame().maxY() + 4,
                               check.width, check.height});
}
