/*
 * Builds the price picker from a merged style. The constructor merges the caller's config over the
 * defaults, then buildBar lays out the title, price label, bean icon and arrow inside the closed
 * frame, and buildMenu stacks one tappable row per price in a hidden menu just below it. A tap on
 * the bar toggles the menu through setCountMenuHidden, which grows or shrinks the whole view; a
 * row tap sets the price and closes the menu. buildMenu reads the bean's frame and setPrice writes
 * to labelCount_, so both need buildBar to have run.
 */
#include "paid/ZVPriceSelectView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// These values are the style keys; changing one changes which entry of a caller's config is read.
enum Key {
    kRowHeight = 1,
    kPriceColor = 2,
    kPriceFontSize = 3,
    kBackgroundColor = 4,
    kBackgroundAlpha = 5,
    kBorderWidth = 6,
    kBorderColor = 7,
    kTitle = 8,
    kTitleSize = 9,
    kTitleColor = 10,
    kLineHeight = 11,
    kLineColor = 12,
};

constexpr double kSideInset = 12;
constexpr double kTitleWidth = 60;
constexpr double kArrowWidth = 8;
constexpr double kBeanSide = 9.5;
constexpr double kBeanToArrow = 12;
constexpr double kTextToBean = 5;
constexpr double kAnimation = 0.1;

}  // namespace

ZVPriceStyle ZVPriceSelectView::defaultConfig() {
    // Whole numbers are written as long long and fractions as double; priceStyleNumber reads both
    // kinds.
    return {{kRowHeight, 40LL},           {kPriceColor, "000000"}, {kPriceFontSize, 14LL},
            {kBackgroundColor, "ffffff"}, {kBackgroundAlpha, 1.0}, {kBorderWidth, 0.5},
            {kBorderColor, "f2f2f2"},     {kTitle, "解锁价格："},  {kTitleSize, 12LL},
            {kTitleColor, "b5b5b5"},      {kLineHeight, 0.5},      {kLineColor, "f2f2f2"}};
}

ZVPriceStyle ZVPriceSelectView::blackConfig() {
    return {{kRowHeight, 40LL},           {kPriceColor, "ffffff"}, {kPriceFontSize, 14LL},
            {kBackgroundColor, "000000"}, {kBackgroundAlpha, 0.5}, {kBorderWidth, 0.0},
            {kBorderColor, "494747"},     {kTitle, "解锁价格："},  {kTitleSize, 12LL},
            {kTitleColor, "ffffff"},      {kLineHeight, 0.5},      {kLineColor, "494747"}};
}

std::string ZVPriceSelectView::getPriceText(long long price) {
    // The two special values are checked first; any other negative prints as a number, e.g. −2
    // gives "-2".
    if (price == -1) return "取消解锁设定";
    if (price == 0) return "免费";
    return std::to_string(price);
}

ZVPriceSelectView::ZVPriceSelectView(const gfx::Rect& frame, std::vector<long long> priceList,
                                     const ZVPriceStyle& config)
    : ui::View(frame),
      priceList_(std::move(priceList)),
      config_(mergePriceStyle(defaultConfig(), config)),
      minFrame_(frame) {
    layer()->setCornerRadius(6);
    layer()->setBorderWidth(priceStyleNumber(config_, kBorderWidth));
    layer()->setBorderColor(priceStyleColor(config_, kBorderColor));
    setBackgroundColor(
        priceStyleColor(config_, kBackgroundColor,
                        static_cast<float>(priceStyleNumber(config_, kBackgroundAlpha))));
    // The rows are buttons, which keep their taps from this recognizer.
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { clickLabelCount(); }));
    // The bar has to come first, because buildMenu places each row's bean from imageViewBean_'s
    // frame.
    buildBar();
    buildMenu();
    // Starting at 0 shows "免费" in the bar and hides the bean.
    setPrice(0);
}

void ZVPriceSelectView::buildBar() {
    const double width = minFrame_.width();
    const double titleSize = priceStyleNumber(config_, kTitleSize);
    const gfx::Font titleFont = gfx::Font::systemFont(titleSize);
    // At least one line of the font high, or the CJK glyphs are cut; centred as the style says.
    const double titleHeight = std::max(titleSize, std::ceil(titleFont.lineHeight()));
    const double titleY = (minFrame_.height() - titleHeight) / 2;
    labelTitle_ =
        std::make_shared<ui::Label>(gfx::Rect{kSideInset, titleY, kTitleWidth, titleHeight});
    labelTitle_->setText(priceStyleText(config_, kTitle));
    labelTitle_->setTextColor(priceStyleColor(config_, kTitleColor));
    labelTitle_->setFont(titleFont);
    labelTitle_->setTextAlignment(gfx::TextAlignment::Left);
    addSubview(labelTitle_);
    // The arrow and the bean are centred on the title's vertical middle.
    const double centerY = labelTitle_->frame().center().y;

    imageViewPopupIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("drop_up"));
    const gfx::Size arrow = imageViewPopupIcon_->frame().size;
    // Scaled to width 8 keeping the image's shape, e.g. 16×10 becomes 8×5; an image with zero
    // width gets height 0.
    const double arrowHeight = arrow.width > 0 ? arrow.height * kArrowWidth / arrow.width : 0;
    imageViewPopupIcon_->setFrame(
        {width - kSideInset - kArrowWidth, centerY - arrowHeight / 2, kArrowWidth, arrowHeight});
    addSubview(imageViewPopupIcon_);

    imageViewBean_ = std::make_shared<ui::ImageView>(
        gfx::Rect{imageViewPopupIcon_->frame().minX() - kBeanToArrow - kBeanSide,
                  centerY - kBeanSide / 2, kBeanSide, kBeanSide});
    imageViewBean_->setImage(gfx::Image::named("bean"));
    addSubview(imageViewBean_);

    // E.g. a bar 300 wide puts the arrow at 280 and the bean at 258.5, so the price label runs
    // from 72 and is 181.5 wide, ending 5 before the bean.
    const double labelX = labelTitle_->frame().maxX();
    labelCount_ = std::make_shared<ui::Label>(gfx::Rect{
        labelX, 0, imageViewBean_->frame().minX() - kTextToBean - labelX, minFrame_.height()});
    labelCount_->setTextAlignment(gfx::TextAlignment::Right);
    labelCount_->setTextColor(priceStyleColor(config_, kPriceColor));
    labelCount_->setFont(gfx::Font::systemFont(priceStyleNumber(config_, kPriceFontSize)));
    addSubview(labelCount_);
}

void ZVPriceSelectView::buildMenu() {
    const double width = minFrame_.width();
    const double rowHeight = priceStyleNumber(config_, kRowHeight);
    viewCountMenu_ = std::make_shared<ui::View>(gfx::Rect{
        0, minFrame_.height(), width, rowHeight * static_cast<double>(priceList_.size())});
    viewCountMenu_->setHidden(true);
    viewCountMenu_->setAlpha(0);
    addSubview(viewCountMenu_);

    const gfx::Rect bean = imageViewBean_->frame();
    for (std::size_t i = 0; i < priceList_.size(); ++i) {
        const long long price = priceList_[i];
        auto row = std::make_shared<ui::Control>(
            gfx::Rect{0, rowHeight * static_cast<double>(i), width, rowHeight});
        row->setTag(static_cast<int>(price));
        // A row reports the price it captured here; the int tag is not read back.
        row->addTarget([this, price](ui::Control&) { selectCount(price); },
                       ui::ControlEvents::TouchUpInside);

        auto line = std::make_shared<ui::View>(
            gfx::Rect{0, 0, minFrame_.width(), priceStyleNumber(config_, kLineHeight)});
        line->setBackgroundColor(priceStyleColor(config_, kLineColor));
        // The line takes no touches, so a tap on it still reaches the row.
        line->setUserInteractionEnabled(false);
        row->addSubview(line);

        const double beanY = (rowHeight - bean.height()) / 2;
        auto icon = std::make_shared<ui::ImageView>(
            gfx::Rect{bean.x(), beanY, bean.width(), bean.height()});
        icon->setImage(gfx::Image::named("bean"));
        // Only prices of 1 or more show the bean, so the rows for 0 and −1 have none.
        icon->setHidden(price < 1);
        row->addSubview(icon);

        // With a bean, the text ends 5 before it as in the bar; without one, it runs to the bean's
        // right edge.
        const double textEnd = price > 0 ? bean.minX() - kTextToBean : bean.maxX();
        auto text = std::make_shared<ui::Label>(gfx::Rect{0, 0, textEnd, rowHeight});
        text->setTextAlignment(gfx::TextAlignment::Right);
        text->setTextColor(priceStyleColor(config_, kPriceColor));
        text->setFont(gfx::Font::systemFont(priceStyleNumber(config_, kPriceFontSize)));
        text->setText(getPriceText(price));
        row->addSubview(text);

        rows_.push_back(row);
        viewCountMenu_->addSubview(row);
    }
}

void ZVPriceSelectView::setPrice(long long price) {
    price_ = price;
    labelCount_->setText(getPriceText(price));
    // The bar hides its bean for 0 and below, which matches the rows' "below 1" for whole numbers.
    imageViewBean_->setHidden(price <= 0);
}

void ZVPriceSelectView::setCountMenuHidden(bool hidden, bool animate) {
    menuHidden_ = hidden;
    gfx::Rect f = minFrame_;
    // Opening adds every row's height, e.g. 40 + 3 × 40 = 160; closing goes back to the closed
    // frame.
    if (!hidden)
        f.size.height +=
            priceStyleNumber(config_, kRowHeight) * static_cast<double>(priceList_.size());
    // Turned by π while open, back to identity once closed.
    const gfx::AffineTransform arrow = hidden
                                           ? gfx::AffineTransform::identity()
                                           : gfx::AffineTransform::makeRotation(std::numbers::pi);
    auto apply = [this, f, arrow, hidden] {
        setFrame(f);
        imageViewPopupIcon_->setTransform(arrow);
        viewCountMenu_->setAlpha(hidden ? 0 : 1);
    };
    if (!animate) {
        // Without animation the hidden flag is set straight away along with the frame and alpha.
        apply();
        viewCountMenu_->setHidden(hidden);
        return;
    }
    // Shown at once so the rows fade in; hidden only once faded out, unless reopened meanwhile.
    if (!hidden) viewCountMenu_->setHidden(false);
    std::weak_ptr<ZVPriceSelectView> weak =
        std::static_pointer_cast<ZVPriceSelectView>(shared_from_this());
    ui::View::animate(kAnimation, apply, [weak](bool) {
        // menuHidden_ is checked when the fade ends, so a reopen during the fade keeps the menu
        // visible.
        if (auto self = weak.lock(); self && self->menuHidden_)
            self->viewCountMenu_->setHidden(true);
    });
}

void ZVPriceSelectView::clickLabelCount() {
    setCountMenuHidden(!menuHidden_, true);
    // The delegate hears only about bar taps, after the change and with the new state; selectCount
    // never calls it.
    if (auto d = delegate()) d->onPriceSelectHidden(menuHidden_);
}

void ZVPriceSelectView::selectCount(long long price) {
    // The price is set first, then the menu closes with animation.
    setPrice(price);
    setCountMenuHidden(true, true);
}
