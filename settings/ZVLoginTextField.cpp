/*
 * Builds one login row: an icon at a fixed spot, a 16-point white text field beside it and a
 * one-point grey divider on the bottom edge. The constructor creates and adds the subviews. The
 * tap recognizer that starts editing is attached on the first layout pass through build, because
 * it needs a weak pointer to the row. Each layoutSubviews call then places everything from the
 * current bounds.
 */
#include "settings/ZVLoginTextField.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {
// Icon geometry in points; the field starts at 10 + 15.5 + 13 = 38.5.
constexpr double kIconLeft = 10, kIconWidth = 15.5, kIconHeight = 20;
constexpr double kFieldGap = 13, kFieldHeight = 16;
}  // namespace

ZVLoginTextField::ZVLoginTextField(std::string iconName) : iconName_(std::move(iconName)) {
    icon_ = std::make_shared<ui::ImageView>(gfx::Image::named(iconName_));
    addSubview(icon_);
    textField_ = std::make_shared<ui::TextField>();
    textField_->setFont(gfx::Font::systemFont(16));
    textField_->setTextColor(gfx::Color::whiteColor());
    addSubview(textField_);
    divider_ = std::make_shared<ui::View>();
    divider_->setBackgroundColor(colorWithHexColorString("6d6d6d", 1));
    addSubview(divider_);
}

// Guarded by built_, so only the first layout pass adds a recognizer and later passes return at
// once.
void ZVLoginTextField::build() {
    // The recognizer needs the row's shared pointer, which the constructor has not.
    if (built_) return;
    built_ = true;
    // The recognizer belongs to the row, so it captures the row weakly to avoid keeping it alive;
    // a tap that arrives after the row is gone does nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = std::static_pointer_cast<ZVLoginTextField>(weak.lock()))
            self->clickAction();
    }));
}

void ZVLoginTextField::setPlaceHolder(const std::string& placeholder) {
    gfx::TextAttributes grey;
    grey.foregroundColor = colorWithHexColorString("6d6d6d", 1);
    textField_->setAttributedPlaceholder(gfx::AttributedString(placeholder, grey));
}

void ZVLoginTextField::clickAction() {
    textField_->becomeFirstResponder();
}

void ZVLoginTextField::layoutSubviews() {
    build();
    const gfx::Rect b = bounds();
    icon_->setFrame({kIconLeft, 0, kIconWidth, kIconHeight});
    const double x = kIconLeft + kIconWidth + kFieldGap;
    // The field is centred on the icon rather than the row: y = (20 - 16) / 2 = 2. It takes the
    // width to the right of x, so a 300-point row gives 261.5.
    textField_->setFrame({x, (kIconHeight - kFieldHeight) / 2, b.width() - x, kFieldHeight});
    // The divider fills the row's last point row across its full width.
    divider_->setFrame({0, b.height() - 1, b.width(), 1});
}
