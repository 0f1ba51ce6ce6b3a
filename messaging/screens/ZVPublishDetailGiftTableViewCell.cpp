#include "messaging/screens/ZVPublishDetailGiftTableViewCell.h"

#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/kits/imagecache/ImageManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVGiftSendModel.h"

namespace {

constexpr double kAvatarSide = 36;

std::string sprockText(std::int64_t count) {
    return "获得Sprock" + std::to_string(count);
}

}  // namespace

ZVPublishDetailGiftTableViewCell::ZVPublishDetailGiftTableViewCell(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      imageAvatar_(std::make_shared<ui::ImageView>()),
      labelContent_(std::make_shared<ui::Label>()),
      btnReply_(ui::Button::buttonWithType(ui::ButtonType::System)),
      separator_(std::make_shared<ui::View>()),
      avatarLoad_([this](gfx::ImagePtr image) { imageAvatar_->setImage(std::move(image)); }) {
    setBackgroundColor(gfx::Color::whiteColor());
    imageAvatar_->layer()->setCornerRadius(kAvatarSide / 2);
    imageAvatar_->setClipsToBounds(true);
    imageAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(imageAvatar_);

    btnReply_->setTitle("答谢");
    btnReply_->titleLabel()->setFont(gfx::Font::systemFont(13));
    btnReply_->setTitleColor(colorWithHexColorString("fff000", 1));
    btnReply_->addTarget([this](ui::Control&) { actionReply(); }, ui::ControlEvents::TouchUpInside);
    btnReply_->sizeToFit();
    setEnlargeEdge(*btnReply_, 10);
    contentView()->addSubview(btnReply_);

    labelContent_->setFont(gfx::Font::systemFont(13));
    labelContent_->setTextColor(gfx::Color::black());
    contentView()->addSubview(labelContent_);

    separator_->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    addSubview(separator_);
}

void ZVPublishDetailGiftTableViewCell::setGiftModel(
    const std::shared_ptr<ZVGiftSendModel>& giftModel) {
    giftModel_ = giftModel;
    if (!giftModel_) return;
    avatarLoad_.setImage(ZVHelp::imageUrl80_80(giftModel_->avatarUrl).value_or(""),
                         gfx::Image::named("headpic_defult"), kits::kImageRetryFailed, {}, {});
    labelContent_->setText(giftModel_->nickName.value_or("") + "赠送" +
                           giftModel_->giftName.value_or("") + "x" +
                           std::to_string(giftModel_->num.value_or(0)));
    setNeedsLayout();
}

void ZVPublishDetailGiftTableViewCell::actionReply() {
    auto user = std::make_shared<UserInfo>();
    if (giftModel_) {
        user->uid = giftModel_->uid;
        user->avatarUrl = giftModel_->avatarUrl;
        user->nickName = giftModel_->nickName;
    }
    zvbus::broadcast<ZVConversationMessageDelegate>(
        [&](ZVConversationMessageDelegate& d) { d.OnMessageReply(user); });
}

void ZVPublishDetailGiftTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    const double midY = b.height() / 2;
    imageAvatar_->setFrame({12, midY - kAvatarSide / 2, kAvatarSide, kAvatarSide});
    const gfx::Size button = btnReply_->frame().size;
    const double buttonX = ui::Screen::main().bounds().width() - 50;
    btnReply_->setFrame({buttonX, midY - button.height / 2, button.width, button.height});
    const double x = imageAvatar_->frame().maxX() + 9;
    labelContent_->sizeToFit();
    const double h = labelContent_->frame().height();
    labelContent_->setFrame({x, midY - h / 2, std::max(0.0, buttonX - 10 - x), h});
    separator_->setFrame({0, bounds().height() - 0.1, bounds().width(), 0.1});
}

ZVPublishDetailGiftSprockTableViewCell::ZVPublishDetailGiftSprockTableViewCell(
    ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      panel_(std::make_shared<ui::View>()),
      labelSprockInfo_(std::make_shared<ui::Label>()) {
    setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    contentView()->setBackgroundColor(gfx::Color::clear());
    panel_->setBackgroundColor(gfx::Color::whiteColor());
    contentView()->addSubview(panel_);
    labelSprockInfo_->setFont(gfx::Font::systemFont(14));
    labelSprockInfo_->setTextColor(gfx::Color::black());
    labelSprockInfo_->setText(sprockText(0));
    contentView()->addSubview(labelSprockInfo_);
}

void ZVPublishDetailGiftSprockTableViewCell::setSprockCount(std::int64_t count) {
    sprockCount_ = count;
    labelSprockInfo_->setText(sprockText(count));
    setNeedsLayout();
}

void ZVPublishDetailGiftSprockTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    panel_->setFrame({0, 3, b.width(), std::max(0.0, b.height() - 6)});
    labelSprockInfo_->sizeToFit();
    const gfx::Size s = labelSprockInfo_->frame().size;
    labelSprockInfo_->setFrame({27, b.height() / 2 - s.height / 2, s.width, s.height});
}
