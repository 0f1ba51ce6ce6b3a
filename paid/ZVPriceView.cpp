/*
 * Draws a pill-shaped price tag. The constructor merges the caller's style over the defaults once
 * and builds the label and the currency icon. Each updateViewWithPrice call rewrites the text,
 * decides whether the icon shows and which image it uses, then resizes the tag around the fitted
 * text while keeping the tag's origin. The icon sits over the right end of the label, where a
 * plain price ends in spaces.
 */
#include "paid/ZVPriceView.h"

#include <string>

#include "app/ZVHelp.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

enum Key { kBorderColor = 0, kTextColor = 1, kHeight = 2 };
// Room around the fitted text: 5 pt before, 12 pt after (the icon stands in the text's spaces).
constexpr double kExtraWidth = 5 + 12;

}  // namespace

ZVPriceStyle ZVPriceView::defaultConfig() {
    return {{kBorderColor, "ffffff"}, {kTextColor, "ffffff"}, {kHeight, 15LL}};
}

ZVPriceView::ZVPriceView(const ZVPriceStyle& config)
    : ui::View(gfx::Rect{}), config_(mergePriceStyle(defaultConfig(), config)) {
    const double height = priceStyleNumber(config_, kHeight);
    setClipsToBounds(true);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(priceStyleColor(config_, kBorderColor));
    // Half the height as radius gives round ends; with the default height of 15 the radius is 7.5.
    layer()->setCornerRadius(height / 2);

    labelPrice_ = std::make_shared<ui::Label>();
    labelPrice_->setTextColor(priceStyleColor(config_, kTextColor));
    // With the default height of 15 the font size is 10.
    labelPrice_->setFont(gfx::Font::systemFont(height - 5));
    addSubview(labelPrice_);

    imageViewBean_ = std::make_shared<ui::ImageView>(gfx::Image::named("bean"));
    addSubview(imageViewBean_);
}

void ZVPriceView::updateViewWithPrice(long long price, bool unlocked, bool isSelf) {
    price_ = price;
    unlocked_ = unlocked;
    // -1 returns before the text, icon or interaction are touched, so the hidden tag keeps its
    // last content.
    if (price == -1) {
        setHidden(true);
        return;
    }
    setHidden(false);
    imageViewBean_->setHidden(false);
    // The four trailing spaces leave room inside the label for the icon, which is later placed
    // over the label's right end.
    std::string text = ZVHelp::badgeAmount(price) + "    ";
    if (unlocked && !isSelf) {
        text = "已解锁";
        imageViewBean_->setHidden(true);
    } else if (price == 0) {
        text = "免费";
        imageViewBean_->setHidden(true);
    }
    imageViewBean_->setImage(gfx::Image::named(isSelf ? "bean_grey" : "bean"));
    setUserInteractionEnabled(!isSelf);

    labelPrice_->setText(text);
    labelPrice_->sizeToFit();
    const gfx::Size label = labelPrice_->frame().size;
    const double height = priceStyleNumber(config_, kHeight);
    // The fitted text width plus 17; e.g. a label 30 wide gives a tag 47 wide, at the style's
    // height.
    const double width = label.width + kExtraWidth;
    setFrame({frame().origin.x, frame().origin.y, width, height});
    labelPrice_->setFrame(
        {(width - label.width) / 2, (height - label.height) / 2, label.width, label.height});
    imageViewBean_->sizeToFit();
    const gfx::Size icon = imageViewBean_->frame().size;
    imageViewBean_->setFrame({labelPrice_->frame().maxX() - icon.width, (height - icon.height) / 2,
                              icon.width, icon.height});
}
