#include "people/ZVContactCell.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {
constexpr double kAvatarSide = 44;
}

ZVContactCell::ZVContactCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    avatar_ = std::make_shared<ZVAvatarView>(kAvatarSide);
    contentView()->addSubview(avatar_);
    nickName_ = std::make_shared<ui::Label>();
    nickName_->setFont(gfx::Font::systemFont(15));
    nickName_->setTextColor(colorWithHexColorString("333333", 1));
    contentView()->addSubview(nickName_);
}

void ZVContactCell::updateCellByUserRecommendServerModel(
    const std::shared_ptr<UserRecommendServerModel>& user) {
    const auto& info = user ? user->userInfoSimple : nullptr;
    if (info) avatar_->updateWithUserInfoSimpleModel(*info);
    nickName_->setText(info ? info->nickName.value_or("") : "");
    setNeedsLayout();
}

void ZVContactCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    avatar_->setFrame({12, (b.height() - kAvatarSide) / 2, kAvatarSide, kAvatarSide});
    nickName_->setFrame({12 + kAvatarSide + 12, 0, b.width() - kAvatarSide - 36, b.height()});
}
