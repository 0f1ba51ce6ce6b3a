/*
 * Builds the nickname label and the membership button lazily, so any public method may run first.
 * updateWithUserInfoSimpleModel sizes the label, places the icon right after it and sets the
 * bounds to fit the pair.
 */
#include "ui/ZVNickNameView.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "ui/UIButton+EnlargeEdge.h"

namespace {

constexpr double kIconGap = 4;
constexpr double kIconTouchMargin = 10;

}  // namespace

ZVNickNameView::ZVNickNameView(const gfx::Color& textColor, const gfx::Font& font) {
    makeLabel();
    labelNickName_->setTextColor(textColor);
    labelNickName_->setFont(font);
    makeIcon();
    // The icon stays hidden until a model with status 1 or 2 arrives.
    membershipIcon_->setHidden(true);
    setUserInteractionEnabled(true);
}

void ZVNickNameView::makeLabel() {
    if (labelNickName_) return;
    labelNickName_ = std::make_shared<ui::Label>(gfx::Rect{});
    addSubview(labelNickName_);
}

void ZVNickNameView::makeIcon() {
    if (membershipIcon_) return;
    membershipIcon_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Passes kIconTouchMargin for all four sides to setEnlargeEdgeWithTop on the button.
    setEnlargeEdgeWithTop(*membershipIcon_, kIconTouchMargin, kIconTouchMargin, kIconTouchMargin,
                          kIconTouchMargin);
    addSubview(membershipIcon_);
}

void ZVNickNameView::membershipIconAddTarget(ui::Control::Action action, unsigned events,
                                             const void* target) {
    makeIcon();
    membershipIcon_->addTarget(std::move(action), events, target);
}

void ZVNickNameView::setNickNameTapGestureRecognizer(
    const std::shared_ptr<ui::GestureRecognizer>& recognizer) {
    makeLabel();
    labelNickName_->setUserInteractionEnabled(true);
    labelNickName_->addGestureRecognizer(recognizer);
}

void ZVNickNameView::updateWithUserInfoSimpleModel(const ZVUserInfoSimpleModel& model) {
    makeLabel();
    labelNickName_->setText(model.nickName.value_or(""));
    labelNickName_->sizeToFit();
    const gfx::Size label = labelNickName_->frame().size;
    double width = label.width;

    makeIcon();
    // Status 1 shows the coloured icon and 2 the grey one. Any other value hides it.
    const char* icon = model.membershipStatus == 1   ? "membership_icon"
                       : model.membershipStatus == 2 ? "membership_icon_grey"
                                                     : nullptr;
    if (icon) {
        membershipIcon_->setImage(gfx::Image::named(icon));
        membershipIcon_->setHidden(false);
        membershipIcon_->sizeToFit();
        const gfx::Size s = membershipIcon_->frame().size;
        // The icon sits kIconGap right of the label and is centred on the label's middle. For
        // example, a label 80x20 at x 0 and an icon 16x16 give x = 84 and y = 2.
        membershipIcon_->setFrame({labelNickName_->frame().maxX() + kIconGap,
                                   labelNickName_->frame().midY() - s.height / 2, s.width,
                                   s.height});
        width += s.width + kIconGap;
    } else {
        membershipIcon_->setHidden(true);
    }
    // Height follows the label alone. Width adds the gap and the icon to the label, 100 in the
    // example above.
    setBounds({0, 0, width, label.height});
}
