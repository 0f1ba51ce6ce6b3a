/*
 * Builds a user row with a 50-point rounded avatar on the left and a left-aligned nickname.
 * setUserInfo loads the avatar behind a placeholder and centres the name vertically in the row
 * height.
 */
#include "people/ZVRelationUserTableViewCell.h"

#include "account/UserInfo.h"
#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

ZVRelationUserTableViewCell::ZVRelationUserTableViewCell(ui::TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // At 11 from the top and 50 high, the avatar leaves 11 above and 12 below in a 73-point row.
    userAvatar_ = std::make_shared<ui::ImageView>(gfx::Rect{11, 11, 50, 50});
    userAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
    userAvatar_->setClipsToBounds(true);
    userAvatar_->layer()->setCornerRadius(5);
    contentView()->addSubview(userAvatar_);
    labelNickName_ = std::make_shared<ui::Label>();
    labelNickName_->setFont(gfx::Font::systemFont(16));
    labelNickName_->setTextColor(colorWithHexColorString("4D4D4E", 1));
    labelNickName_->setBackgroundColor(gfx::Color::clear());
    labelNickName_->setTextAlignment(gfx::TextAlignment::Left);
    contentView()->addSubview(labelNickName_);
}

void ZVRelationUserTableViewCell::setUserInfo(const std::shared_ptr<UserInfo>& userInfo) {
    // With no user or URL, the address is empty and the placeholder stays.
    zor_setImageWithURLKeepingPlaceholder(
        userAvatar_,
        ZVHelp::imageUrl80_80(userInfo ? userInfo->avatarUrl : std::nullopt).value_or(""),
        gfx::Image::named("headpic_defult"));
    labelNickName_->setText(userInfo ? userInfo->nickName.value_or("") : "");
    // Reset the frame so sizeToFit measures the new text. Then centre it: a height of 19 gives y =
    // (73 − 19) / 2 = 27.
    labelNickName_->setFrame({72, 0, 0, 0});
    labelNickName_->sizeToFit();
    auto f = labelNickName_->frame();
    labelNickName_->setFrame({72, (kRowHeight - f.height()) / 2, f.width(), f.height()});
}
