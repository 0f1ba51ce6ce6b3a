/*
 * Builds the profile screen's user row. The avatar and the nickname button sit at fixed spots, and
 * the authentication mark follows the name's right edge. updateUserInfo refills all three and
 * moves the mark after resizing the name.
 */
#include "people/ZVProfileInfoTableViewCell.h"

#include "account/UserInfo.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {
// Posts the edit name with no object or user info attached; listeners learn only that a tap
// happened.
void postEdit() {
    foundation::NotificationCenter::defaultCenter().post(
        ZVProfileInfoTableViewCell::kEditNotification);
}
}  // namespace

ZVProfileInfoTableViewCell::ZVProfileInfoTableViewCell(ui::TableViewCellStyle,
                                                       std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    imageViewHead_ = std::make_shared<ui::ImageView>(gfx::Rect{12, 12, 50, 50});
    imageViewHead_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageViewHead_->setUserInteractionEnabled(true);
    imageViewHead_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::GestureRecognizer::Action([](ui::GestureRecognizer&) { postEdit(); })));
    contentView()->addSubview(imageViewHead_);

    // Starts at x 74, right of the 12-point margin, the 50-point avatar and a 12-point gap; it is
    // 200 wide until the first update fits it to the text.
    buttonNickName_ = std::make_shared<ui::Button>(gfx::Rect{12 + 50 + 12, 20, 200, 17});
    buttonNickName_->setTitleColor(colorWithHexColorString("4D4D4E", 1));
    buttonNickName_->titleLabel()->setFont(gfx::Font::systemFont(17));
    buttonNickName_->addTarget([](ui::Control&) { postEdit(); }, ui::ControlEvents::TouchUpInside,
                               this);
    contentView()->addSubview(buttonNickName_);

    imageAuthenticationView_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("mine_authentication"));
    imageAuthenticationView_->setHidden(true);
    contentView()->addSubview(imageAuthenticationView_);
    // Placed once on the starting 200-wide frame, at x 284, so the mark has a spot before any
    // update.
    placeMark();
}

void ZVProfileInfoTableViewCell::placeMark() {
    const auto size = imageAuthenticationView_->sizeThatFits({0, 0});
    const auto name = buttonNickName_->frame();
    imageAuthenticationView_->setFrame({name.maxX() + 10, name.y(), size.width, size.height});
}

void ZVProfileInfoTableViewCell::updateUserInfo(const std::shared_ptr<UserInfo>& userInfo) {
    zor_setImageWithURL(imageViewHead_, userInfo ? userInfo->avatarUrl.value_or("") : "", nullptr,
                        0, nullptr);
    buttonNickName_->setTitle(userInfo ? userInfo->nickName.value_or("") : "");
    // The button must be fitted before placeMark, which reads its frame: a name 80 wide puts the
    // mark at 74 + 80 + 10 = 164.
    buttonNickName_->sizeToFit();
    placeMark();
    imageAuthenticationView_->setHidden(!userInfo || userInfo->authenticationAuditStatus != 2);
}
