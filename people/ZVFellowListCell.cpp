/*
 * Builds and lays out a follow-list row. The constructor creates the avatar, the nickname label
 * and a hidden authentication mark once per cell. The update call fills them from a
 * recommended-user record and stores its uid, relationship and sex. layoutSubviews then centres
 * the avatar and name vertically, trims the name to the room left and puts the mark right after
 * it.
 */
#include "people/ZVFellowListCell.h"

#include <algorithm>

#include "account/ZVUserInfoSimpleModel.h"
#include "people/UserRecommendServerModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {
// The name line is a little taller than its 16-point font, so glyphs are never cut.
constexpr double kAvatar = 50, kLeft = 12, kGap = 12, kNameHeight = 20, kAuthGap = 5;
}  // namespace

ZVFellowListCell::ZVFellowListCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    contentView()->setBackgroundColor(gfx::Color::whiteColor());
    imageViewHead_ = std::make_shared<ZVAvatarView>(kAvatar);
    // kRowHeight here is the cell's own 68, so the avatar starts at y 9; layoutSubviews recentres
    // it from the real bounds.
    imageViewHead_->setFrame({kLeft, (kRowHeight - kAvatar) / 2, kAvatar, kAvatar});
    contentView()->addSubview(imageViewHead_);
    labelNickname_ = std::make_shared<ui::Label>();
    labelNickname_->setFont(gfx::Font::systemFont(16));
    labelNickname_->setTextColor(gfx::Color::black());
    contentView()->addSubview(labelNickname_);
    imageViewAuth_ = std::make_shared<ui::ImageView>();
    imageViewAuth_->setImage(gfx::Image::named("mine_authentication"));
    imageViewAuth_->setHidden(true);
    contentView()->addSubview(imageViewAuth_);
}

void ZVFellowListCell::updateCellByUserRecommendServerModel(
    const std::shared_ptr<UserRecommendServerModel>& model) {
    // Without user info the avatar keeps its current image and the name is empty; relationship and
    // sex still come from the model when there is one.
    const auto& user = model ? model->userInfoSimple : nullptr;
    if (user) imageViewHead_->updateWithUserInfoSimpleModel(*user);
    labelNickname_->setText(user ? user->nickName.value_or("") : "");
    // Only uid 10000 gets the E75D59 name colour; an absent uid compares unequal, so it stays
    // black.
    labelNickname_->setTextColor(user && user->uid == 10000 ? colorWithHexColorString("E75D59", 1)
                                                            : gfx::Color::black());
    uid_ = user ? user->uid.value_or(0) : 0;
    relationship_ = model ? model->relationship.value_or(0) : 0;
    sex_ = model ? model->sex.value_or(0) : 0;
    // Shown only for audit status 2; a null model hides it.
    imageViewAuth_->setHidden(!(model && model->authenticationAuditStatus == 2));
    setNeedsLayout();
}

void ZVFellowListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    imageViewHead_->setFrame({kLeft, (b.height() - kAvatar) / 2, kAvatar, kAvatar});
    const double left = kLeft + kAvatar + kGap;
    const auto mark = imageViewAuth_->image();
    const gfx::Size markSize = mark ? mark->size() : gfx::Size{16, 16};
    // The name's room is what is left after the left column, the gap, the mark and the right
    // margin, never below 0: on a 320-wide content view with a 16-point mark, 320 − 74 − 5 − 16 −
    // 12 = 213.
    const double room = std::max(0.0, b.width() - left - kAuthGap - markSize.width - kLeft);
    const double textWidth = std::min(room, labelNickname_->sizeThatFits({0, kNameHeight}).width);
    labelNickname_->setFrame({left, (b.height() - kNameHeight) / 2, textWidth, kNameHeight});
    imageViewAuth_->setFrame({left + textWidth + kAuthGap, (b.height() - markSize.height) / 2,
                              markSize.width, markSize.height});
}
