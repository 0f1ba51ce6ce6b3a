/*
 * Builds the rounded sign-up row: white fill, thin grey border, clipped corners, an optional
 * leading view and a 16-point text field. The constructor picks the leading view: an image when an
 * icon name is given, otherwise a grey label when label text is given, otherwise none. On its
 * first pass, layoutSubviews adds the tap recognizer. Each pass then centres the leading view and
 * the field vertically, and the field fills the width after the leading view.
 */
#include "settings/ZVRegisterTextField.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {
// With no leading view the field starts at 30; with one it starts at 18 + leading width + 13.
constexpr double kLeadingLeft = 18, kFieldGap = 13, kFieldHeight = 16, kNoLeadingLeft = 30;
}  // namespace

ZVRegisterTextField::ZVRegisterTextField(std::optional<std::string> iconName,
                                         std::optional<std::string> labelText)
    : iconName_(std::move(iconName)), labelText_(std::move(labelText)) {
    setBackgroundColor(gfx::Color::whiteColor());
    layer()->setBorderWidth(0.5);
    layer()->setBorderColor(colorWithHexColorString("d9d9d9", 1));
    // A radius of 22.5 gives a 45-point-tall row semicircular ends.
    layer()->setCornerRadius(22.5);
    setClipsToBounds(true);
    if (iconName_) {
        leading_ = std::make_shared<ui::ImageView>(gfx::Image::named(*iconName_));
    } else if (labelText_) {
        auto label = std::make_shared<ui::Label>();
        label->setText(*labelText_);
        label->setFont(gfx::Font::systemFont(16));
        label->setTextColor(colorWithHexColorString("7e7e7e", 1));
        leading_ = label;
    }
    if (leading_) addSubview(leading_);
    textField_ = std::make_shared<ui::TextField>();
    textField_->setFont(gfx::Font::systemFont(16));
    addSubview(textField_);
}

void ZVRegisterTextField::clickAction() {
    textField_->becomeFirstResponder();
}

void ZVRegisterTextField::layoutSubviews() {
    // The recognizer needs the row's shared pointer, which the constructor has not.
    if (!tapAdded_) {
        tapAdded_ = true;
        std::weak_ptr<ui::View> weak = weak_from_this();
        addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
            if (auto self = std::static_pointer_cast<ZVRegisterTextField>(weak.lock()))
                self->clickAction();
        }));
    }
    const gfx::Rect b = bounds();
    double x = kNoLeadingLeft;
    if (leading_) {
        // An icon gets a 16 × 16 box, a label a 32-point-wide one.
        gfx::Size size = iconName_ ? gfx::Size{16, 16} : gfx::Size{32, 16};
        // A label as tall as its glyphs, centred on the 16-point line, so none is cut.
        if (!iconName_)
            size.height = std::max(size.height, leading_->sizeThatFits({32, 100}).height);
        leading_->setFrame({kLeadingLeft, (b.height() - size.height) / 2, size.width, size.height});
        // The field starts at 18 + 16 + 13 = 47 after an icon and at 18 + 32 + 13 = 63 after a
        // label.
        x = kLeadingLeft + size.width + kFieldGap;
    }
    // In a 45-point row the field sits at y = 14.5 and runs from x to the right edge.
    textField_->setFrame({x, (b.height() - kFieldHeight) / 2, b.width() - x, kFieldHeight});
}
