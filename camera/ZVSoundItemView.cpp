/*
 * Builds the sound effect's pill once, at construction. It lays out two labels from x 20, each
 * centred in the 40-point height, then the delete button 19 points after the name. Last, it sizes
 * the view's own frame from the measured label widths.
 */
#include "camera/ZVSoundItemView.h"

#include "camera/ZVRemixItem.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

namespace {

// Height of the pill; each child is centred on it by (kHeight − child height) / 2.
constexpr double kHeight = 40;

std::shared_ptr<ui::Label> pillLabel(const std::string& text, const char* color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(20));
    label->setTextColor(colorWithHexColorString(color, 1));
    label->setText(text);
    return label;
}

}  // namespace

ZVSoundItemView::ZVSoundItemView(const std::shared_ptr<ZVRemixItem>& item) : ZVRemixItemView(item) {
    setupView();
}

void ZVSoundItemView::setupView() {
    setBackgroundColor(colorWithHexColorString("000000", 0.5));
    layer()->setCornerRadius(20);

    const auto item = remixItem();
    labelTitle_ = pillLabel("音效：", "A0A0A0");
    // An item without a name, or no item at all, shows an empty name label.
    labelName_ = pillLabel(item && item->name() ? *item->name() : "", "FFF100");
    const gfx::Size title = labelTitle_->sizeThatFits({1000, 100});
    const gfx::Size name = labelName_->sizeThatFits({1000, 100});
    labelTitle_->setFrame({20, (kHeight - title.height) / 2, title.width, title.height});
    labelName_->setFrame(
        {labelTitle_->frame().maxX(), (kHeight - name.height) / 2, name.width, name.height});
    addSubview(labelTitle_);
    addSubview(labelName_);

    buttonDelete_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const gfx::ImagePtr image = gfx::Image::named("subtitle_delete");
    buttonDelete_->setImage(image);
    const gfx::Size button = image ? image->size() : gfx::Size{};
    buttonDelete_->setFrame({labelName_->frame().maxX() + 19, (kHeight - button.height) / 2,
                             button.width, button.height});
    // Enlarges the button's edges by 32 on all four sides, beyond the frame its image gives it.
    setEnlargeEdgeWithTop(*buttonDelete_, 32, 32, 32, 32);
    addSubview(buttonDelete_);

    // Example: a title 50 wide and a name 60 wide give a frame 50 + 40 + 60 + 55 = 205 wide and 40
    // high.
    setFrame({0, 0, title.width + 40 + name.width + 55, kHeight});
}
