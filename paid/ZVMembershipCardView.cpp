/*
 * Draws one membership card. The constructor builds every avatar, label and image once from the
 * model as subviews. layoutSubviews only moves them against the current bounds, so resizing the
 * card never rebuilds its content. Labels are sized to their text when made, and layout relies on
 * those widths to align the right-hand items.
 */
#include "paid/ZVMembershipCardView.h"

#include <algorithm>

#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "paid/ZVMembershipModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kInset = 17;

// The label is sized to its text here because layout later moves labels but never resizes them.
std::shared_ptr<ui::Label> makeLabel(const std::string& text, gfx::Color color, double size) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextColor(color);
    label->setFont(gfx::Font::systemFont(size));
    label->sizeToFit();
    return label;
}

// Makes a square avatar with rounded corners. It shows the default head picture until the image
// from ZVHelp::imageUrl80_80, if there is one, loads over it.
std::shared_ptr<ui::ImageView> makeAvatar(const std::optional<std::string>& url, double side,
                                          double radius) {
    auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, side, side});
    avatar->layer()->setCornerRadius(radius);
    avatar->setClipsToBounds(true);
    auto placeholder = gfx::Image::named("headpic_defult");
    avatar->setImage(placeholder);
    // A failed address is tried again next time; none keeps the placeholder.
    if (auto thumb = ZVHelp::imageUrl80_80(url); thumb && !thumb->empty())
        zor_setImageWithURLKeepingPlaceholder(avatar, *thumb, placeholder);
    return avatar;
}

// Changes only the origin and keeps the size the view already has.
void moveTo(ui::View& view, double x, double y) {
    auto f = view.frame();
    view.setFrame({x, y, f.width(), f.height()});
}

}  // namespace

ZVMembershipCardView::ZVMembershipCardView(const std::string& backgroundImage,
                                           const std::shared_ptr<ZVMembershipModel>& membership)
    : ui::ImageView(gfx::Image::named(backgroundImage)) {
    // With no model the card is built from an empty one, so the nickname, number and day labels
    // come out blank and both avatars keep the placeholder.
    const ZVMembershipModel empty;
    const ZVMembershipModel& m = membership ? *membership : empty;
    const auto white = gfx::Color::whiteColor();
    const auto yellow = colorWithHexColorString("fff100", 1);

    fromAvatar_ = makeAvatar(m.fromAvatarUrl, 30, 15);
    fromNickName_ = makeLabel(m.fromNickName.value_or(""), white, 11);
    // A reply without the membership shows no number it did not give.
    number_ = makeLabel(m.no ? "No." + std::to_string(*m.no) : std::string(),
                        colorWithHexColorString("7295f7", 1), 13);
    remaining_ = makeLabel("剩余时间", white.withAlpha(0.4), 11);
    days_ = makeLabel(remainingDaysText(m), yellow, 11);
    vip_ = std::make_shared<ui::ImageView>(gfx::Image::named("membership_card_vip"));
    toAvatar_ = makeAvatar(m.toAvatarUrl, 50, 7);
    toNickName_ = makeLabel(m.toNickName.value_or(""), yellow, 15);
    icon_ = std::make_shared<ui::ImageView>(gfx::Image::named("membership_icon"));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             fromAvatar_, fromNickName_, number_, remaining_, days_, vip_, toAvatar_, toNickName_,
             icon_})
        addSubview(v);
    setNeedsLayout();
}

std::string ZVMembershipCardView::remainingDaysText(const ZVMembershipModel& membership) {
    if (!membership.expireTime) return {};
    // A membership that ended has no days left, however long ago it ended.
    return std::to_string(std::max(0L, ZVHelp::getDaysFromNow(*membership.expireTime))) + "天";
}

void ZVMembershipCardView::layoutSubviews() {
    const auto b = bounds();
    moveTo(*fromAvatar_, kInset, kInset);
    const double textX = fromAvatar_->frame().maxX() + 4;
    moveTo(*fromNickName_, textX, kInset);
    moveTo(*number_, textX, fromNickName_->frame().maxY() + 5);

    // The right column is anchored on the width of "剩余时间". The day count starts at its left edge
    // just below it, and the vip badge sits 8 points to its left.
    moveTo(*remaining_, b.width() - kInset - remaining_->frame().width(), kInset);
    moveTo(*days_, remaining_->frame().x(), remaining_->frame().maxY() + 5);
    moveTo(*vip_, remaining_->frame().x() - 8 - vip_->frame().width(), kInset);

    // The 50-point owner avatar sits in the bottom right corner. The nickname and then the icon
    // are laid out leftward from it, centred on its middle, so a longer nickname pushes the icon
    // further left.
    moveTo(*toAvatar_, b.width() - kInset - 50, b.height() - kInset - 50);
    const double midY = toAvatar_->frame().midY();
    moveTo(*toNickName_, toAvatar_->frame().x() - 11 - toNickName_->frame().width(),
           midY - toNickName_->frame().height() / 2);
    moveTo(*icon_, toNickName_->frame().x() - 5 - icon_->frame().width(),
           midY - icon_->frame().height() / 2);
}
