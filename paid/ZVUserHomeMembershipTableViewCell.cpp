/*
 * Builds the membership row once in the constructor, places its views in layoutSubviews and fills
 * them in updateCellWithUserInfoExt. The top kStrip points show the grey cell background, and the
 * white content view starts below them, so the row reads as a white card under a grey gap. Two
 * hairlines sit on the cell itself, one at the card's top edge and one at the cell's bottom. Each
 * update sets the avatar slots from the recent-membership array, the count text and the button
 * image, then asks for layout because the count label's width changes with its text.
 */
#include "paid/ZVUserHomeMembershipTableViewCell.h"

#include <nlohmann/json.hpp>

#include "media/UIImageView+ZorCache.h"
#include "paid/ZVMembershipModel.h"
#include "people/UserInfoExt.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {

// The avatar pitch is 35 + 10 = 45, so from the title's x of 12 the five slots start at 12, 57,
// 102, 147 and 192, and the last ends at 227.
constexpr double kStrip = 12, kMargin = 12, kAvatar = 35, kAvatarGap = 10, kLine = 0.5;

// Anything but an object holding a string "avatarUrl" gives an empty string, which is then passed
// on as the URL just as an empty slot's is.
std::string avatarOf(const nlohmann::json& member) {
    if (member.is_object() && member.contains("avatarUrl") && member["avatarUrl"].is_string())
        return member["avatarUrl"].get<std::string>();
    return {};
}

// Changes only the origin; the view keeps the size it already has.
void moveTo(ui::View& view, double x, double y) {
    const auto f = view.frame();
    view.setFrame({x, y, f.width(), f.height()});
}

// Not interactive, so touches on a line reach the row beneath it.
std::shared_ptr<ui::View> hairline() {
    auto line = std::make_shared<ui::View>();
    line->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    line->setUserInteractionEnabled(false);
    return line;
}

}  // namespace

// The style argument is ignored; the cell is always built as Default.
ZVUserHomeMembershipTableViewCell::ZVUserHomeMembershipTableViewCell(ui::TableViewCellStyle,
                                                                     std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The cell and its background view share the grey, and only the content view is white. That is
    // what leaves the top strip grey once layout moves the content down.
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    setBackgroundColor(grey);
    auto background = std::make_shared<ui::View>();
    background->setBackgroundColor(grey);
    setBackgroundView(background);
    contentView()->setBackgroundColor(gfx::Color::whiteColor());

    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setText("会员");
    labelTitle_->setFont(gfx::Font::systemFont(16));
    labelTitle_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    // Sized once because the text never changes; layout only moves it.
    labelTitle_->sizeToFit();
    contentView()->addSubview(labelTitle_);

    labelCount_ = std::make_shared<ui::Label>();
    labelCount_->setFont(gfx::Font::systemFont(10));
    labelCount_->setTextColor(colorWithHexColorString("7E7E7E", 1));
    contentView()->addSubview(labelCount_);

    // Each slot starts with the empty placeholder and carries its index as its tag.
    for (std::size_t i = 0; i < kAvatarSlots; ++i) {
        auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kAvatar, kAvatar});
        avatar->setImage(gfx::Image::named("membership_empty"));
        avatar->setTag(static_cast<int>(i));
        avatar->layer()->setCornerRadius(kAvatar / 2);
        avatar->setClipsToBounds(true);
        contentView()->addSubview(avatar);
        imageViewMemberships_.push_back(avatar);
    }

    buttonBeMembership_ = std::make_shared<ui::Button>();
    buttonBeMembership_->setImage(gfx::Image::named("profile_membership"));
    contentView()->addSubview(buttonBeMembership_);

    auto arrowImage = gfx::Image::named("nav_arrow_right");
    arrow_ = std::make_shared<ui::ImageView>(arrowImage);
    // The height comes from the image, or 14 when the image is missing; the width is always 7.5.
    arrow_->setFrame({0, 0, 7.5, arrowImage ? arrowImage->size().height : 14});
    contentView()->addSubview(arrow_);

    topLine_ = hairline();
    bottomLine_ = hairline();
    // Added to the cell rather than the content view, so the lines can sit at the strip edge and
    // at the cell's very bottom.
    addSubview(topLine_);
    addSubview(bottomLine_);
}

void ZVUserHomeMembershipTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto b = bounds();
    // The content starts kStrip down and its height is clamped at zero. At cellHeight 113.5 the
    // card is 101.5 high.
    contentView()->setFrame({0, kStrip, b.width(), std::max(0.0, b.height() - kStrip)});
    const double width = contentView()->bounds().width();

    moveTo(*labelTitle_, kMargin, kMargin);
    const auto title = labelTitle_->frame();
    labelCount_->sizeToFit();
    // The count sits 9 points right of the title, with its bottom 1 point above the title's
    // bottom.
    moveTo(*labelCount_, title.maxX() + 9, title.maxY() - 1 - labelCount_->frame().height());

    for (std::size_t i = 0; i < imageViewMemberships_.size(); ++i)
        moveTo(*imageViewMemberships_[i],
               title.x() + static_cast<double>(i) * (kAvatar + kAvatarGap), title.maxY() + 25);

    const auto image = buttonBeMembership_->currentImage();
    const gfx::Size size = image ? image->size() : gfx::Size{};
    buttonBeMembership_->setFrame({width - kMargin - size.width, kMargin, size.width, size.height});

    // The arrow is centred on the last slot's middle; back() relies on the constructor having made
    // kAvatarSlots slots.
    const auto fifth = imageViewMemberships_.back()->frame();
    const auto arrow = arrow_->frame();
    moveTo(*arrow_, width - 17 - arrow.width(), fifth.midY() - arrow.height() / 2);

    topLine_->setFrame({0, kStrip, b.width(), kLine});
    bottomLine_->setFrame({0, b.height() - kLine, b.width(), kLine});
    // Raised again after the content view was reframed, so the lines stay drawn over the card.
    bringSubviewToFront(topLine_.get());
    bringSubviewToFront(bottomLine_.get());
}

void ZVUserHomeMembershipTableViewCell::updateCellWithUserInfoExt(
    const std::shared_ptr<UserInfoExt>& ext, bool isMy) {
    // The JSON is kept as a member, and the raw pointer below points into it.
    memberships_ = ext ? ext->recentlyMemberships : nullptr;
    const nlohmann::json* members =
        memberships_ && memberships_->is_array() ? memberships_.get() : nullptr;
    const auto empty = gfx::Image::named("membership_empty");
    for (std::size_t i = 0; i < imageViewMemberships_.size(); ++i) {
        const auto& slot = imageViewMemberships_[i];
        // Slots past the array's size are cleared: with 3 members, slots 3 and 4 get the
        // placeholder and stop taking touches.
        if (members && i < members->size()) {
            zor_setImageWithURLKeepingPlaceholder(slot, avatarOf((*members)[i]), empty);
            slot->setClipsToBounds(true);
        } else {
            zor_setImageWithURLKeepingPlaceholder(slot, "", empty);
            slot->setUserInteractionEnabled(false);
        }
    }
    // A missing count shows "0位".
    const long long count = ext && ext->membershipsCount ? *ext->membershipsCount : 0;
    labelCount_->setText(std::to_string(count) + "位");
    setNeedsLayout();

    buttonBeMembership_->setHidden(isMy);
    // On one's own page the button is hidden and its image is not touched.
    if (isMy) return;
    const auto membership = ext ? ext->membershipInfo : nullptr;
    // No membership, or no status in it, counts as 0, which shows the join image.
    const long long status = membership ? membership->status.value_or(0) : 0;
    const char* image = status == 0   ? "membership_join"
                        : status == 1 ? "membership_card"
                        : status == 2 ? "membership_overdue"
                                      : nullptr;
    if (image) buttonBeMembership_->setImage(gfx::Image::named(image));
}
