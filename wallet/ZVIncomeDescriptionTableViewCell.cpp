/*
 * Lays out a fixed rules text under a one-line title and draws a half-point grey line along the
 * cell's top edge. Each layout measures both labels again from the current width and stacks them
 * with a 10-point gap.
 */
#include "wallet/ZVIncomeDescriptionTableViewCell.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kSide = 17, kTop = 15, kGap = 10;

// Display text only; no code here computes with these rates.
constexpr const char* kRules =
    "1. 仅支持提现到支付宝；\n"
    "2. 每月1日至5日可申请提现，5个工作日内到账；\n"
    "3. 提现金额 = Sprock数量 ÷ 1000 × 兑换比例：\n"
    "    2000万及以上：100%\n"
    "    500万至2000万以下：90%\n"
    "    100万至500万以下：80%\n"
    "    20万至100万以下：60%\n"
    "    10万至20万以下：50%\n"
    "    10万以下：不能提现";

}  // namespace

ZVIncomeDescriptionTableViewCell::ZVIncomeDescriptionTableViewCell(
    ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    descriptionTitle_ = std::make_shared<ui::Label>();
    descriptionTitle_->setText("提现规则：");
    descriptionTitle_->setFont(gfx::Font::systemFont(16));
    descriptionTitle_->setTextColor(gfx::Color::black());
    contentView()->addSubview(descriptionTitle_);
    descriptionContent_ = std::make_shared<ui::Label>();
    descriptionContent_->setText(kRules);
    descriptionContent_->setFont(gfx::Font::systemFont(13));
    descriptionContent_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    // Zero lines means no limit, so the whole text wraps instead of being cut off.
    descriptionContent_->setNumberOfLines(0);
    contentView()->addSubview(descriptionContent_);
}

void ZVIncomeDescriptionTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width() - 2 * kSide;
    // An empty size asks for the label's natural one-line height.
    const double titleHeight = descriptionTitle_->sizeThatFits({}).height;
    descriptionTitle_->setFrame({kSide, kTop, width, titleHeight});
    // The 10000-point limit is in effect unbounded; the frame is not tied to the row's 300-point
    // height.
    const double contentHeight = descriptionContent_->sizeThatFits({width, 10000}).height;
    descriptionContent_->setFrame({kSide, kTop + titleHeight + kGap, width, contentHeight});
}

void ZVIncomeDescriptionTableViewCell::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    ui::TableViewCell::drawRect(context, rect);
    context.setFillColor(colorWithHexColorString("cbcacf", 1));
    // A 0.5-point strip across the top stands in for a separator line, drawn after the base cell's
    // own drawing.
    context.fillRect({0, 0, bounds().width(), 0.5});
}
