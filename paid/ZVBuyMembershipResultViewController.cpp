/*
 * Shows one membership as a card, either as a pushed card screen or as a purchase result with a
 * congratulation banner and a close button. viewDidLoad builds everything once from the held
 * model, and in result mode the close button leads to onClickClose, which dismisses the screen and
 * then tells the delegate.
 */
#include "paid/ZVBuyMembershipResultViewController.h"

#include "paid/ZVMembershipCardView.h"
#include "paid/ZVMembershipModel.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

ZVBuyMembershipResultViewController::ZVBuyMembershipResultViewController(
    std::shared_ptr<ZVMembershipModel> membership)
    : membership_(std::move(membership)) {}

// Builds a fresh button on each call, so every caller gets its own bar item; a tap runs the given
// action and ignores the control.
std::shared_ptr<ui::BarButtonItem> ZVBuyMembershipResultViewController::closeBarItem(
    std::function<void()> action) {
    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setImage(gfx::Image::named("gray_close"));
    close->sizeToFit();
    close->setAccessibilityLabel("关闭");
    close->addTarget([action](ui::Control&) { action(); }, ui::ControlEvents::TouchUpInside);
    return ui::BarButtonItem::withCustomView(close);
}

void ZVBuyMembershipResultViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    const double W = ui::Screen::main().size().width;
    // The close closure holds the controller weakly, so the bar item that the controller keeps
    // does not keep the controller alive.
    std::weak_ptr<ZVBuyMembershipResultViewController> weak =
        std::static_pointer_cast<ZVBuyMembershipResultViewController>(shared_from_this());

    // In card mode no left item is set, so the navigation bar keeps its own back button.
    if (!notForBuyResult_) {
        navigationItem().setLeftBarButtonItem(closeBarItem([weak] {
            if (auto self = weak.lock()) self->onClickClose();
        }));
    }
    view()->setBackgroundColor(gfx::Color::whiteColor());
    setTitle(notForBuyResult_ ? "会员卡" : "兑换会员");

    double cardTop = kMargin;
    if (!notForBuyResult_) {
        banner_ = std::make_shared<ui::View>(gfx::Rect{kMargin, kMargin, W - 2 * kMargin, 40});
        banner_->setBackgroundColor(colorWithHexColorString("ff601a", 1));
        banner_->layer()->setCornerRadius(5);
        auto text = std::make_shared<ui::Label>(banner_->bounds());
        // With no model, the banner shows an empty name and no rank.
        const ZVMembershipModel& m = membership_ ? *membership_ : ZVMembershipModel{};
        // A rank is inserted only when the model has a number, e.g. no = 7 puts the number 7
        // between the fixed words; otherwise nothing is inserted.
        const std::string rank = m.no ? "第" + std::to_string(*m.no) + "号" : std::string();
        text->setText("恭喜你成为 " + m.toNickName.value_or("") + " 的" + rank + "会员。");
        text->setTextColor(gfx::Color::whiteColor());
        text->setFont(gfx::Font::systemFont(12));
        text->setTextAlignment(gfx::TextAlignment::Center);
        banner_->addSubview(text);
        view()->addSubview(banner_);
        // The card goes below the banner, e.g. 26 + 40 + 26 = 92; in card mode it stays at
        // kMargin.
        cardTop = banner_->frame().maxY() + kMargin;
    }

    card_ = std::make_shared<ZVMembershipCardView>("membership_card_bg", membership_);
    const double cardWidth = W - 22;
    // With a 375-point screen the card is 353 wide, 141.2 high and starts at x = 11, keeping the
    // card's 5:2 shape.
    card_->setFrame({(W - cardWidth) / 2, cardTop, cardWidth, cardWidth * 2 / 5});
    view()->addSubview(card_);
}

void ZVBuyMembershipResultViewController::onClickClose() {
    // The delegate is captured weakly before dismissal, so it is told only if it still exists when
    // the unanimated dismissal completes.
    std::weak_ptr<ZVBuyMembershipResultDelegate> delegate = delegate_;
    dismissViewController(false, [delegate] {
        if (auto d = delegate.lock()) d->onCloseBuyMembershipResult();
    });
}
