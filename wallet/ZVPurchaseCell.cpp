/*
 * Draws one purchase row: the product name in grey on the left, and its price in a bordered pill
 * on the right, formatted for the given locale and currency. The cell paints its own white
 * background and a thin grey bottom line.
 */
#include "wallet/ZVPurchaseCell.h"

#include "platform/foundation/CurrencyFormatter.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kMargin = 18;
constexpr double kPriceWidth = 100, kPriceHeight = 29;

}  // namespace

ZVPurchaseCell::ZVPurchaseCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setFont(gfx::Font::systemFont(15));
    labelTitle_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    contentView()->addSubview(labelTitle_);

    labelPrice_ = std::make_shared<ui::Label>();
    labelPrice_->setFont(gfx::Font::systemFont(14));
    labelPrice_->setTextColor(colorWithHexColorString("191919", 1));
    labelPrice_->setTextAlignment(gfx::TextAlignment::Center);
    labelPrice_->layer()->setBorderWidth(0.5);
    labelPrice_->layer()->setBorderColor(colorWithHexColorString("7e7e7e", 1));
    // Half the 29-point height, which rounds the pill's ends.
    labelPrice_->layer()->setCornerRadius(14.5);
    contentView()->addSubview(labelPrice_);
}

void ZVPurchaseCell::updateCellWithName(const std::string& name, double price,
                                        const std::string& priceLocale,
                                        const std::string& currencyCode) {
    labelTitle_->setText(name);
    // Shows empty text when the formatter gives no result.
    labelPrice_->setText(
        foundation::CurrencyFormatter::format(price, priceLocale, currencyCode).value_or(""));
}

void ZVPurchaseCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // In a 375-wide row the pill spans 257 to 357, and the title runs from 18 to 239, 221 wide;
    // rows too narrow for both clamp the title at 0.
    const double priceX = b.size.width - kMargin - kPriceWidth;
    labelPrice_->setFrame({priceX, (b.size.height - kPriceHeight) / 2, kPriceWidth, kPriceHeight});
    const double titleHeight = labelTitle_->sizeThatFits({}).height;
    labelTitle_->setFrame({kMargin, (b.size.height - titleHeight) / 2,
                           std::max(0.0, priceX - kMargin - kMargin), titleHeight});
}

void ZVPurchaseCell::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect b = bounds();
    context.setFillColor(gfx::Color::whiteColor());
    // Fills the whole bounds whatever rect is asked for, then lays the 0.1-point line over the
    // bottom.
    context.fillRect(b);
    context.setFillColor(colorWithHexColorString("d9d9d9", 1));
    context.fillRect({0, b.size.height - 0.1, b.size.width, 0.1});
    (void)rect;
}
