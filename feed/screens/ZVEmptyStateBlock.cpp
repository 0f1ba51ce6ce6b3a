/*
 * Sizes the picture and the label to their content, then places both, centred, in a box as wide as
 * the wider of the two and tall enough for both plus the 17-point gap.
 */
#include "feed/screens/ZVEmptyStateBlock.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

std::shared_ptr<ui::View> makeEmptyStateBlock(const std::string& imageName, const std::string& text,
                                              std::shared_ptr<ui::Label>* labelOut) {
    const auto screen = ui::Screen::main().size();
    auto image = std::make_shared<ui::ImageView>(gfx::Image::named(imageName));
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextColor(colorWithHexColorString("888888", 1));
    label->setFont(gfx::Font::systemFont(15));
    label->sizeToFit();
    const auto picture = image->frame().size;
    const auto words = label->frame().size;
    const double width = std::max(picture.width, words.width);
    // For example, a 100×80 picture and a 120×18 label give a 120×115 block, with the picture
    // inset 10 points on each side and the label at y 97.
    const double height = picture.height + 17 + words.height;
    image->setFrame({(width - picture.width) / 2, 0, picture.width, picture.height});
    label->setFrame({(width - words.width) / 2, picture.height + 17, words.width, words.height});
    auto block = std::make_shared<ui::View>(
        gfx::Rect{(screen.width - width) / 2, (screen.height - height) / 2 - 60, width, height});
    block->addSubview(image);
    block->addSubview(label);
    block->setUserInteractionEnabled(false);
    block->setHidden(true);
    // The caller may pass null when it doesn't need the label back.
    if (labelOut) *labelOut = label;
    return block;
}
