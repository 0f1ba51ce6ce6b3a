/*
 * Builds and refreshes one gift tile. create makes the selection frame, icon and two labels once,
 * then calls setGift, which the panel also calls to reuse the tile for another gift;
 * layoutSubviews places everything from the current bounds and the labels' fitted heights.
 */
#include "wallet/ZVGiftItemView.h"

#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

std::shared_ptr<ZVGiftItemView> ZVGiftItemView::create(ZVNumberField giftId,
                                                       const std::string& iconUrl,
                                                       const std::string& giftName,
                                                       ZVNumberField price) {
    auto tile = std::make_shared<ZVGiftItemView>();
    tile->setUserInteractionEnabled(true);
    tile->setBackgroundColor(colorWithHexColorString("2e3038", 1));
    tile->layer()->setCornerRadius(5);

    // Added first so it sits behind the icon and the labels.
    tile->imageViewSelected_ = std::make_shared<ui::ImageView>(gfx::Image::named("gift_selected"));
    tile->imageViewSelected_->setHidden(true);
    tile->addSubview(tile->imageViewSelected_);

    tile->imageViewIcon_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 12, 40, 40});
    tile->imageViewIcon_->setContentMode(ui::ContentMode::ScaleAspectFit);
    tile->addSubview(tile->imageViewIcon_);

    // Makes a centred 14-point label in the given colour and adds it to the tile.
    auto label = [&](gfx::Color color) {
        auto l = std::make_shared<ui::Label>();
        l->setFont(gfx::Font::systemFont(14));
        l->setTextColor(color);
        l->setTextAlignment(gfx::TextAlignment::Center);
        tile->addSubview(l);
        return l;
    };
    tile->labelName_ = label(gfx::Color::whiteColor());
    tile->labelPrice_ = label(colorWithHexColorString("3fd06f", 1));
    tile->setGift(giftId, iconUrl, giftName, price);
    return tile;
}

void ZVGiftItemView::setGift(ZVNumberField giftId, const std::string& iconUrl,
                             const std::string& giftName, ZVNumberField price) {
    giftId_ = giftId;
    giftName_ = giftName;
    giftImg_ = iconUrl;
    zor_setImageWithURL(imageViewIcon_, iconUrl, nullptr, 0, {});
    labelName_->setText(giftName);
    // A gift the server sent without a price shows none rather than "(null)".
    labelPrice_->setText((price ? ZVHelp::badgeAmount(*price) : std::string()) + "Mibble");
    // The price label also hides when there is no price, so only the name shows.
    labelPrice_->setHidden(!price);
    // New name text can change the label's fitted height, which layoutSubviews reads.
    setNeedsLayout();
}

void ZVGiftItemView::setSelected(bool selected) {
    selected_ = selected;
    imageViewSelected_->setHidden(!selected);
}

void ZVGiftItemView::layoutSubviews() {
    const gfx::Rect b = bounds();
    // The frame starts 3 points outside each edge: for an 80 by 100 tile it spans -3,-3 to 83,103.
    imageViewSelected_->setFrame({-3, -3, b.size.width + 6, b.size.height + 6});
    // The icon is 40 points square, centred across and 12 points from the top: a tile 80 wide puts
    // it at x 20.
    imageViewIcon_->setFrame({(b.size.width - 40) / 2, 12, 40, 40});
    const double nameHeight = labelName_->sizeThatFits({}).height;
    labelName_->setFrame({0, imageViewIcon_->frame().maxY() + 12, b.size.width, nameHeight});
    const double priceHeight = labelPrice_->sizeThatFits({}).height;
    // The price sits 12 points above the bottom, wherever the name ends.
    labelPrice_->setFrame({0, b.size.height - 12 - priceHeight, b.size.width, priceHeight});
}
