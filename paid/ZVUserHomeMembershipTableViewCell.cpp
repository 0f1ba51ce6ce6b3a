#include "paid/ZVUserHomeMembershipTableViewCell.h"

#include <nlohmann/json.hpp>

#include "media/UIImageView+ZorCache.h"
#include "paid/ZVMembershipModel.h"
#include "people/UserInfoExt.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

namespace {
constexpr double kBand = 12, kAvatar = 40, kGap = 10;

std::string avatarOf(const nlohmann::json& member) {
    for (const char* key : {"avatarUrl", "fromAvatarUrl"})
        if (member.is_object() && member.contains(key) && member[key].is_string())
            return member[key].get<std::string>();
    return {};
}
}  // namespace

ZVUserHomeMembershipTableViewCell::ZVUserHomeMembershipTableViewCell(ui::TableViewCellStyle,
                                                                     std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::main().bounds().width();
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    setBackgroundColor(grey);
    contentView()->setBackgroundColor(grey);
    auto panel = std::make_shared<ui::View>(gfx::Rect{0, kBand, width, cellHeight() - kBand});
    panel->setBackgroundColor(gfx::Color::whiteColor());
    panel->setUserInteractionEnabled(false);
    contentView()->addSubview(panel);

    labelTitle_ = std::make_shared<ui::Label>(gfx::Rect{12, kBand, 120, 25});
    labelTitle_->setFont(gfx::Font::systemFont(16));
    labelTitle_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelTitle_->setText("会员");
    contentView()->addSubview(labelTitle_);

    for (std::size_t i = 0; i < kAvatarSlots; ++i) {
        auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{
            12 + (kAvatar + kGap) * static_cast<double>(i), kBand + 37, kAvatar, kAvatar});
        avatar->setClipsToBounds(true);
        avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
        avatar->layer()->setCornerRadius(kAvatar / 2);
        contentView()->addSubview(avatar);
        avatars_.push_back(avatar);
    }
    labelCount_ = std::make_shared<ui::Label>(
        gfx::Rect{12 + (kAvatar + kGap) * kAvatarSlots, kBand + 37, 60, kAvatar});
    labelCount_->setFont(gfx::Font::systemFont(14));
    labelCount_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    contentView()->addSubview(labelCount_);

    auto join = gfx::Image::named("membership_join");
    const gfx::Size size = join ? join->size() : gfx::Size{64, 28};
    buttonBeMembership_ = std::make_shared<ui::Button>(gfx::Rect{
        width - 12 - size.width, kBand + (25 - size.height) / 2 + 2, size.width, size.height});
    buttonBeMembership_->setImage(join);
    contentView()->addSubview(buttonBeMembership_);
}

void ZVUserHomeMembershipTableViewCell::updateCellWithUserInfoExt(
    const std::shared_ptr<UserInfoExt>& ext, bool isMy) {
    const nlohmann::json* members =
        ext && ext->recentlyMemberships && ext->recentlyMemberships->is_array()
            ? ext->recentlyMemberships.get()
            : nullptr;
    for (std::size_t i = 0; i < avatars_.size(); ++i) {
        const auto empty = gfx::Image::named("membership_empty");
        if (members && i < members->size())
            zor_setImageWithURL(avatars_[i], avatarOf((*members)[i]), empty, 0, nullptr);
        else
            avatars_[i]->setImage(empty);
    }
    const long long count = ext && ext->membershipsCount ? *ext->membershipsCount : 0;
    labelCount_->setText(std::to_string(count) + "位");
    buttonBeMembership_->setHidden(isMy);
    if (isMy || !ext || !ext->membershipInfo) return;
    const auto status = ext->membershipInfo->status.value_or(-1);
    const char* image = status == 0   ? "membership_join"
                        : status == 1 ? "membership_card"
                        : status == 2 ? "membership_overdue"
                                      : nullptr;
    if (image) buttonBeMembership_->setImage(gfx::Image::named(image));
}
