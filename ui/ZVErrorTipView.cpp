/*
 * A full-screen overlay: a dark blur with a white rounded card holding a warning icon and a
 * centred, multi-line message. show sets the message, sizes the label and adds the overlay to the
 * given view; a tap removes it.
 */
#include "ui/ZVErrorTipView.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/VisualEffectView.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kCardWidth = 230;
constexpr double kCardHeight = 140;
constexpr double kLabelGap = 13;

}  // namespace

ZVErrorTipView::ZVErrorTipView() {
    initViews();
}

void ZVErrorTipView::initViews() {
    const gfx::Size screen = ui::Screen::main().bounds().size;
    setFrame({0, 0, screen.width, screen.height});
    // The recognizer belongs to this view, so it never outlives it.
    addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { onClick(); }));

    auto blur = std::make_shared<ui::VisualEffectView>(
        ui::BlurEffect::effectWithStyle(ui::BlurEffect::Style::Dark), bounds());
    addSubview(blur);

    // The card is centred horizontally and sits 60 points above the screen's vertical centre.
    viewSpace_ = std::make_shared<ui::View>(gfx::Rect{(screen.width - kCardWidth) / 2,
                                                      (screen.height - kCardHeight) / 2 - 60,
                                                      kCardWidth, kCardHeight});
    viewSpace_->setBackgroundColor(gfx::Color::whiteColor());
    viewSpace_->setClipsToBounds(true);
    viewSpace_->layer()->setCornerRadius(8);
    viewSpace_->layer()->setBorderWidth(1);
    viewSpace_->layer()->setBorderColor(colorWithHexColorString("dcdcdc", 1));
    addSubview(viewSpace_);

    auto icon = gfx::Image::named("warning_icon");
    const gfx::Size iconSize = icon ? icon->size() : gfx::Size{};
    // The icon is centred in the card, 28 points from its top. A missing image gives a zero-size
    // view.
    warningIcon_ = std::make_shared<ui::ImageView>(
        gfx::Rect{(kCardWidth - iconSize.width) / 2, 28, iconSize.width, iconSize.height});
    warningIcon_->setImage(icon);
    viewSpace_->addSubview(warningIcon_);

    // This frame is only a starting point; show resizes the label and recentres it under the icon.
    labelText_ = std::make_shared<ui::Label>(
        gfx::Rect{0, warningIcon_->frame().maxY() + kLabelGap, 150, 60});
    labelText_->setTextColor(colorWithHexColorString("707070", 1));
    labelText_->setFont(gfx::Font::systemFont(18));
    labelText_->setTextAlignment(gfx::TextAlignment::Center);
    labelText_->setNumberOfLines(0);
    viewSpace_->addSubview(labelText_);
}

void ZVErrorTipView::show(const std::optional<std::string>& text, ui::View& view) {
    labelText_->setText(isNull(text) ? kDefaultMessage : *text);
    // The label is sized to its text and then centred in the card. For example, a label 120 points
    // wide gets x = (230 - 120) / 2 = 55.
    labelText_->sizeToFit();
    const gfx::Size size = labelText_->frame().size;
    labelText_->setFrame({(kCardWidth - size.width) / 2, warningIcon_->frame().maxY() + kLabelGap,
                          size.width, size.height});
    // The overlay is added to the caller's view, not to a window, and covers it from its origin at
    // screen size.
    view.addSubview(shared_from_this());
}

void ZVErrorTipView::showinView(ui::View& view) {
    show(kDefaultMessage, view);
}

void ZVErrorTipView::onClick() {
    removeFromSuperview();
}
