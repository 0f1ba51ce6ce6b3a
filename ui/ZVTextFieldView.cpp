/*
 * Builds a rounded, bordered input row. On the left is a grey square as tall as the frame, with
 * the image centred at its natural size. On the right, after a 10-point gap, a text field fills
 * the remaining width.
 */
#include "ui/ZVTextFieldView.h"

#include "platform/ui/ImageView.h"
#include "ui/UIColor+Hex.h"

ZVTextFieldView::ZVTextFieldView(const gfx::Rect& frame, gfx::ImagePtr image) : ui::View(frame) {
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(gfx::Color::whiteColor());
    setClipsToBounds(true);
    layer()->setCornerRadius(6);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(colorWithHexColorString("cbcbcb", 1));

    auto square = std::make_shared<ui::View>(gfx::Rect{0, 0, h, h});
    square->setBackgroundColor(colorWithHexColorString("d4d4d4", 1));
    // A null image gives a zero size, so the image view sits at the square's centre with no area.
    const gfx::Size icon = image ? image->size() : gfx::Size{};
    auto iconView = std::make_shared<ui::ImageView>(
        gfx::Rect{(h - icon.width) / 2, (h - icon.height) / 2, icon.width, icon.height});
    iconView->setImage(std::move(image));
    square->addSubview(iconView);
    addSubview(square);

    // For a 300 by 44 frame, the field starts at x 54 and is 246 wide.
    textField_ = std::make_shared<QJUITextField>(gfx::Rect{h + 10, 0, w - h - 10, h});
    textField_->setPlaceholderFont(gfx::Font::systemFont(17));
    textField_->setPlaceholderColor(colorWithHexColorString("d4d4d4", 1));
    textField_->setBackgroundColor(gfx::Color::whiteColor());
    textField_->setFont(gfx::Font::systemFont(17));
    textField_->setTextColor(colorWithHexColorString("585858", 1));
    textField_->setTextAlignment(gfx::TextAlignment::Left);
    textField_->setBorderStyle(ui::TextBorderStyle::None);
    addSubview(textField_);
}
