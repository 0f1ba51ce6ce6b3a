/*
 * Builds the set-price panel once. It has a full-screen dimmed overlay that closes the panel on a
 * tap, a vertically centred card with the note and the confirm button, and a price picker laid
 * over the card. show() attaches the panel to the first window. closeAction and finishAction both
 * detach it, and finishAction first passes the picker's price to the delegate. Both hold a strong
 * reference to the panel while it is being removed.
 */
#include "paid/ZVAddPriceView.h"

#include "paid/ZVPriceSelectView.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "ui/UIColor+Hex.h"

namespace {

// Layout in points. On a 375-wide screen the card is 331 wide, and the picker, the note and the
// button are each 331 − 2·26 = 279 wide.
constexpr double kCardHeight = 230;
constexpr double kCardMargin = 22;
constexpr double kPickerTop = 30;
constexpr double kPickerInset = 26;
constexpr double kPickerHeight = 40;
constexpr double kButtonHeight = 40;
constexpr double kButtonBottom = 30;

}  // namespace

const std::vector<long long>& ZVAddPriceView::videoPriceList() {
    // The picker's choices; by the delegate's contract, 0 means free and −1 means no price.
    static const std::vector<long long> list{0, 100, 500, 1000, 5000, -1};
    return list;
}

ZVAddPriceView::ZVAddPriceView() : ui::View(ui::Screen::main().bounds()) {
    setHidden(true);
    const gfx::Rect b = bounds();

    overlayView_ = std::make_shared<ui::View>(b);
    overlayView_->setBackgroundColor(colorWithHexColorString("000000", 0.8F));
    overlayView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { closeAction(); }));
    addSubview(overlayView_);

    const gfx::Rect card{kCardMargin, (b.height() - kCardHeight) / 2, b.width() - 2 * kCardMargin,
                         kCardHeight};
    cardView_ = std::make_shared<ui::View>(card);
    cardView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    cardView_->layer()->setCornerRadius(14);
    addSubview(cardView_);

    const double pickerWidth = card.width() - 2 * kPickerInset;
    noteLabel_ = std::make_shared<ui::Label>();
    noteLabel_->setFont(gfx::Font::systemFont(12));
    noteLabel_->setTextColor(colorWithHexColorString("b5b5b5", 1));
    noteLabel_->setNumberOfLines(0);
    noteLabel_->setText(
        "设定价格的内容需支付Mibble后才可以查看。你可以从中赚取Sprock收益，定价100Mibble以下，"
        "你的会员可免费解锁，会员解锁不计入Sprock收益。");
    // The note's height comes from its text wrapped to the picker width; it is then centred
    // vertically in the card.
    const double noteHeight = noteLabel_->sizeThatFits({pickerWidth, card.height()}).height;
    noteLabel_->setFrame({kPickerInset, (card.height() - noteHeight) / 2, pickerWidth, noteHeight});
    cardView_->addSubview(noteLabel_);

    // In card coordinates the button's top is 230 − 30 − 40 = 160.
    finishButton_ = std::make_shared<ui::Button>(gfx::Rect{
        kPickerInset, card.height() - kButtonBottom - kButtonHeight, pickerWidth, kButtonHeight});
    finishButton_->setTitle("确定");
    finishButton_->setTitleColor(gfx::Color::black());
    finishButton_->titleLabel()->setFont(gfx::Font::systemFont(15));
    finishButton_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    finishButton_->layer()->setCornerRadius(6);
    finishButton_->addTarget([this](ui::Control&) { finishAction(); },
                             ui::ControlEvents::TouchUpInside);
    cardView_->addSubview(finishButton_);

    // On the panel rather than in the card: the open menu reaches below the card, and rows
    // outside their superview's bounds would take no touches. In front, so it covers the card.
    priceSelectView_ = std::make_shared<ZVPriceSelectView>(
        gfx::Rect{card.x() + kPickerInset, card.y() + kPickerTop, pickerWidth, kPickerHeight},
        videoPriceList(), ZVPriceSelectView::defaultConfig());
    addSubview(priceSelectView_);
}

void ZVAddPriceView::show() {
    const auto windows = ui::Application::shared().windows();
    // With no window the panel is not attached anywhere, but it is still unhidden.
    if (!windows.empty()) windows.front()->addSubview(shared_from_this());
    setHidden(false);
}

void ZVAddPriceView::closeAction() {
    const auto keep = shared_from_this();  // the window may hold the last reference
    removeFromSuperview();
}

void ZVAddPriceView::finishAction() {
    const auto keep = shared_from_this();
    // The delegate is held weakly; if it is gone, the price is dropped but the panel still closes.
    if (auto d = delegate()) d->addLink(*this, priceSelectView_->price());
    removeFromSuperview();
}
