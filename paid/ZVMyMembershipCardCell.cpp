/*
 * A table cell that shows one membership card and, for an expired membership, a grey cover, an
 * "已过期" label and a renew button over it. The cover, label and button are made once in the
 * constructor and reused. setMembershipModel swaps the model, and updateViews rebuilds only the
 * card view before stacking the overlay back on top. A tap on renew is broadcast to every
 * ZVMyMembershipCardCellDelegate with the cell's current model.
 */
#include "paid/ZVMyMembershipCardCell.h"

#include "app/ZVExtensionCenter.h"
#include "paid/ZVMembershipCardView.h"
#include "paid/ZVMembershipModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kMargin = 13;

// The card spans the screen width less 11 points on each side, at a 5:2 ratio; on a 375-point
// screen that is 353 by 141.2.
gfx::Rect cardFrame() {
    const double width = ui::Screen::main().size().width - 22;
    return {11, kMargin, width, width * 2 / 5};
}

}  // namespace

// Card height plus the margin above and below it, so 141.2 + 26 = 167.2 on that screen.
double ZVMyMembershipCardCell::getCellHeight() {
    return cardFrame().height() + kMargin + kMargin;
}

bool ZVMyMembershipCardCell::isExpired(const ZVMembershipModel& membership) {
    // Only status 2 counts as expired; an empty status or any other value shows the card as
    // current.
    return membership.status == kZVMembershipStatusExpired;
}

ZVMyMembershipCardCell::ZVMyMembershipCardCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    setBackgroundColor(grey);
    contentView()->setBackgroundColor(grey);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    const auto card = cardFrame();
    backgroundCover_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("membership_card_bg_cover"));
    backgroundCover_->setFrame({0, 0, card.width(), card.height()});

    expireView_ = std::make_shared<ui::View>(card);
    expireView_->setBackgroundColor(gfx::Color::clear());
    const double midY = card.height() / 2;
    labelExpired_ = std::make_shared<ui::Label>();
    labelExpired_->setText("已过期");
    labelExpired_->setTextColor(gfx::Color::whiteColor());
    labelExpired_->setFont(gfx::Font::systemFont(17));
    labelExpired_->sizeToFit();
    const auto label = labelExpired_->frame().size;
    // The label sits 6 points above the card's middle and the button 6 points below it, both
    // centred horizontally.
    labelExpired_->setFrame(
        {(card.width() - label.width) / 2, midY - 6 - label.height, label.width, label.height});
    expireView_->addSubview(labelExpired_);

    auto renew = gfx::Image::named("membership_renew");
    // A missing image gives a zero-size button rather than a failure.
    const gfx::Size size = renew ? renew->size() : gfx::Size{};
    buttonRenew_ = std::make_shared<ui::Button>(
        gfx::Rect{(card.width() - size.width) / 2, midY + 6, size.width, size.height});
    buttonRenew_->setImage(renew);
    // The button is the cell's own and goes with it.
    buttonRenew_->addTarget([this](ui::Control&) { onRenew(); }, ui::ControlEvents::TouchUpInside,
                            this);
    expireView_->addSubview(buttonRenew_);
}

void ZVMyMembershipCardCell::setMembershipModel(std::shared_ptr<ZVMembershipModel> membership) {
    membershipModel_ = std::move(membership);
    updateViews();
}

void ZVMyMembershipCardCell::updateViews() {
    // The card view is made anew for each model because ZVMembershipCardView fills its content
    // only in its constructor.
    if (viewCard_) viewCard_->removeFromSuperview();
    expireView_->removeFromSuperview();
    viewCard_ = std::make_shared<ZVMembershipCardView>("membership_card_bg", membershipModel_);
    viewCard_->setFrame(cardFrame());
    contentView()->addSubview(viewCard_);
    // expireView_ is added after the card so that it stays above it.
    contentView()->addSubview(expireView_);

    const bool expired = membershipModel_ && isExpired(*membershipModel_);
    if (expired) {
        auto days = viewCard_->labelDays();
        days->setText("0天");
        days->sizeToFit();
        // Greyed, with the owner's face still in colour above the cover.
        viewCard_->addSubview(backgroundCover_);
        viewCard_->bringSubviewToFront(viewCard_->toAvatar().get());
        viewCard_->setNeedsLayout();
    } else {
        backgroundCover_->removeFromSuperview();
    }
    backgroundCover_->setHidden(!expired);
    expireView_->setHidden(!expired);
}

void ZVMyMembershipCardCell::onRenew() {
    auto membership = membershipModel_;
    zvbus::broadcast<ZVMyMembershipCardCellDelegate>(
        [&](ZVMyMembershipCardCellDelegate& d) { d.onMembershipRenew(membership); });
}
