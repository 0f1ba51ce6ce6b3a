#include "paid/ZVPriceSelectView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kInset = 10;
constexpr double kTitleWidth = 80;

}  // namespace

ZVPriceSelectConfig ZVPriceSelectView::blackConfig() {
    ZVPriceSelectConfig c;
    c.title = "解锁价格：";
    c.titleColor = gfx::Color::fromRGB(0xbdbdbd);
    c.priceColor = gfx::Color::whiteColor();
    c.backgroundColor = gfx::Color::rgba(0, 0, 0, 0.54);
    c.rowColor = gfx::Color::fromRGB(0x2a2f31, 0.95);
    return c;
}

std::string ZVPriceSelectView::priceText(long long price) {
    if (price == 0) return "免费";
    if (price == -1) return "取消解锁设定";
    return std::to_string(price);
}

ZVPriceSelectView::ZVPriceSelectView(const gfx::Rect& frame, std::vector<long long> priceList,
                                     const ZVPriceSelectConfig& config)
    : ui::View(frame), priceList_(std::move(priceList)), rowHeight_(frame.height()) {
    const ZVPriceSelectConfig defaults = blackConfig();
    auto pick = [](const auto& mine, const auto& fallback) { return mine ? *mine : *fallback; };
    config_.title = pick(config.title, defaults.title);
    config_.titleColor = pick(config.titleColor, defaults.titleColor);
    config_.priceColor = pick(config.priceColor, defaults.priceColor);
    config_.backgroundColor = pick(config.backgroundColor, defaults.backgroundColor);
    config_.rowColor = pick(config.rowColor, defaults.rowColor);
    setBackgroundColor(config_.backgroundColor);
    layer()->setCornerRadius(5);
    setClipsToBounds(true);

    const double w = frame.width();
    titleLabel_ = std::make_shared<ui::Label>(gfx::Rect{kInset, 0, kTitleWidth, rowHeight_});
    titleLabel_->setText(*config_.title);
    titleLabel_->setFont(gfx::Font::systemFont(14));
    titleLabel_->setTextColor(*config_.titleColor);
    addSubview(titleLabel_);

    priceButton_ = std::make_shared<ui::Button>(
        gfx::Rect{kInset + kTitleWidth, 0, w - kTitleWidth - 2 * kInset, rowHeight_});
    priceButton_->setTitleColor(config_.priceColor);
    priceButton_->titleLabel()->setFont(gfx::Font::systemFont(14));
    priceButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    priceButton_->setTitle(priceText(price_));
    // The buttons live inside this view, so they never outlive it.
    priceButton_->addTarget([this](ui::Control&) { togglePriceList(); },
                            ui::ControlEvents::TouchUpInside);
    addSubview(priceButton_);

    for (std::size_t i = 0; i < priceList_.size(); ++i) {
        auto row = std::make_shared<ui::Button>(
            gfx::Rect{0, rowHeight_ * static_cast<double>(i + 1), w, rowHeight_});
        row->setBackgroundColor(config_.rowColor);
        row->setTitle(priceText(priceList_[i]));
        row->setTitleColor(config_.priceColor);
        row->titleLabel()->setFont(gfx::Font::systemFont(14));
        row->setTag(static_cast<int>(i));
        row->setHidden(true);
        row->addTarget([this, i](ui::Control&) { selectPriceAtIndex(i); },
                       ui::ControlEvents::TouchUpInside);
        rows_.push_back(row);
        addSubview(row);
    }
}

void ZVPriceSelectView::setListHidden(bool hidden) {
    listHidden_ = hidden;
    for (auto& row : rows_) row->setHidden(hidden);
    gfx::Rect f = frame();
    f.size.height = rowHeight_ * (hidden ? 1 : static_cast<double>(1 + rows_.size()));
    setFrame(f);
}

void ZVPriceSelectView::togglePriceList() {
    setListHidden(!listHidden_);
    if (auto d = delegate()) d->onPriceSelectHidden(listHidden_);
}

void ZVPriceSelectView::selectPriceAtIndex(std::size_t index) {
    if (index >= priceList_.size()) return;
    price_ = priceList_[index];
    priceButton_->setTitle(priceText(price_));
    setListHidden(true);
}
