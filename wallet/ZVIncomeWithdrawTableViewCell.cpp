/*
 * Builds the income screen's amount form and keeps its money preview in step with the typed Sprock
 * amount. Each accepted edit schedules checkWithdrawCount a second later. That reads the field,
 * shows 0.00 for amounts under the smallest priced one, and otherwise hands a new amount to
 * queryPreview, which records it as asked and calls sprockExchangeToRMB. The server's answer goes
 * through showPreview, which stores the amount and value and redraws the label through
 * updatePreviewLabel. The text-field delegate and the button's target are wired on the first
 * layoutSubviews, so edits are not watched before the cell is first laid out.
 */
#include "wallet/ZVIncomeWithdrawTableViewCell.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "account/AccountRequestOperator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {

// The field is 250 by 50 and starts 30 below the top: at width 375 it sits at x 62.5 and ends at y
// 80, so the preview starts at 92.
constexpr double kFieldWidth = 250, kFieldHeight = 50, kFieldTop = 30;
constexpr double kPreviewGap = 12, kButtonGap = 20;
// Seconds between an accepted edit and the check it schedules.
constexpr double kPreviewDelay = 1;
// "兑换成RMB: ", the grey part of the preview line.
constexpr std::size_t kPreviewCaptionUnits = 8;

}  // namespace

ZVIncomeWithdrawTableViewCell::ZVIncomeWithdrawTableViewCell(ui::TableViewCellStyle style,
                                                             const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const gfx::Color background = colorWithHexColorString("f7f7f7", 1);
    setBackgroundColor(background);
    contentView()->setBackgroundColor(background);

    textFieldWithdraw_ = std::make_shared<ui::TextField>();
    textFieldWithdraw_->setBackgroundColor(gfx::Color::whiteColor());
    // Half the height rounds the field's ends into a pill.
    textFieldWithdraw_->layer()->setCornerRadius(kFieldHeight / 2);
    textFieldWithdraw_->layer()->setBorderWidth(1);
    textFieldWithdraw_->layer()->setBorderColor(colorWithHexColorString("a0a0a0", 1));
    textFieldWithdraw_->setPlaceholder("输入Sprock数量");
    textFieldWithdraw_->setTextAlignment(gfx::TextAlignment::Center);
    textFieldWithdraw_->setFont(gfx::Font::systemFont(15));
    textFieldWithdraw_->setKeyboardType(ui::KeyboardType::NumberPad);
    contentView()->addSubview(textFieldWithdraw_);

    labelWithdrawCount_ = std::make_shared<ui::Label>();
    labelWithdrawCount_->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(labelWithdrawCount_);
    // Draws "兑换成RMB: 0.00元" at once, with resultRMB_ still 0, so the row is not blank before any
    // answer comes.
    updatePreviewLabel("c9c9c9");

    buttonWithdrawAll_ = std::make_shared<ui::Button>();
    buttonWithdrawAll_->setTitle("全部提取");
    buttonWithdrawAll_->setTitleColor(colorWithHexColorString("7994FB", 1));
    contentView()->addSubview(buttonWithdrawAll_);
}

std::int64_t ZVIncomeWithdrawTableViewCell::getWithdrawSprockCount() const {
    return foundation::longLongValue(textFieldWithdraw_->text());
}

void ZVIncomeWithdrawTableViewCell::updatePreviewLabel(const char* captionColor) {
    char line[64];
    std::snprintf(line, sizeof line, "兑换成RMB: %.2f元", resultRMB_);
    const std::string text = line;
    // Splits the line after its first eight UTF-16 units: for 12.5 the grey caption is "兑换成RMB: "
    // and "12.50元" goes dark. The byte size of that prefix is where the dark tail starts in the
    // UTF-8 text.
    const std::string caption = foundation::utf16Prefix(text, kPreviewCaptionUnits);
    gfx::TextAttributes grey;
    grey.font = gfx::Font::systemFont(15);
    grey.foregroundColor = colorWithHexColorString(captionColor, 1);
    gfx::TextAttributes dark = grey;
    dark.foregroundColor = colorWithHexColorString("191919", 1);
    gfx::AttributedString attributed(caption, grey);
    attributed.append(text.substr(caption.size()), dark);
    labelWithdrawCount_->setAttributedText(attributed);
}

// Stores the amount and value before redrawing, so getWithdrawRMBCount and previewedSprockCount
// agree with the label.
void ZVIncomeWithdrawTableViewCell::showPreview(std::int64_t sprock, double rmb) {
    previewedSprockCount_ = sprock;
    resultRMB_ = rmb;
    updatePreviewLabel("c7c7c7");
}

void ZVIncomeWithdrawTableViewCell::clearFirstResponder() {
    textFieldWithdraw_->resignFirstResponder();
}

void ZVIncomeWithdrawTableViewCell::withdrawAllAction() {
    // Puts the whole balance in the field and checks it at once rather than waiting; maxSprock_ is
    // 0 until setMaxSprock is called.
    textFieldWithdraw_->setText(std::to_string(maxSprock_));
    checkWithdrawCount();
}

void ZVIncomeWithdrawTableViewCell::checkWithdrawCount() {
    // An empty field leaves the last preview as it was.
    if (textFieldWithdraw_->text().empty()) return;
    const std::int64_t sprock = getWithdrawSprockCount();
    if (sprock < kSmallestPreviewedSprock) {
        // Forgetting the last asked amount lets it be asked again: typing 150000, then 50, then
        // 150000 sends two requests.
        lastQuerySprockCount_ = 0;
        showPreview(0, 0);
        return;
    }
    // An amount asked last time is not asked again, even when that ask failed.
    if (sprock != lastQuerySprockCount_) queryPreview(sprock, nullptr, nullptr);
}

void ZVIncomeWithdrawTableViewCell::queryPreview(
    std::int64_t sprock, std::function<void(double rmb)> success,
    std::function<void(const foundation::Error&)> failure) {
    // Recorded before the request goes out, so a check for the same amount that runs while this
    // one is pending sends nothing.
    lastQuerySprockCount_ = sprock;
    std::weak_ptr<ZVIncomeWithdrawTableViewCell> weak =
        std::static_pointer_cast<ZVIncomeWithdrawTableViewCell>(shared_from_this());
    AccountRequestOperator::sprockExchangeToRMB(
        sprock,
        [weak, sprock, success, failure](const nlohmann::json& rmb) {
            // A cell freed before the answer drops it.
            auto self = weak.lock();
            if (!self) return;
            if (rmb.is_null()) {
                // A null body counts as a failure with code -1, and the preview stays unchanged.
                if (failure) failure(foundation::Error("返回值错误", -1));
                return;
            }
            const double value = foundation::Value(rmb).doubleValue();
            self->showPreview(sprock, value);
            if (success) success(value);
        },
        [failure](const foundation::Error& error) {
            // Failures touch no view, so this handler needs no pointer to the cell.
            if (failure) failure(error);
        });
}

bool ZVIncomeWithdrawTableViewCell::textFieldShouldChangeCharactersInRange(
    ui::TextField& textField, foundation::TextRange range, const std::string& replacement) {
    // Deleting is always allowed; the field never holds more than 13 digits.
    if (!replacement.empty() && foundation::utf16Length(textField.text()) - range.length +
                                        foundation::utf16Length(replacement) >
                                    kMaxDigits)
        return false;
    // The length test above counts the text after this edit: 12 digits plus one typed is 13 and
    // passes, but a 14th is refused. Only accepted edits reach here, and by the time the check
    // runs the edit is in the field.
    std::weak_ptr<ZVIncomeWithdrawTableViewCell> weak =
        std::static_pointer_cast<ZVIncomeWithdrawTableViewCell>(shared_from_this());
    // Each edit gets its own check; none cancels an earlier one.
    foundation::dispatchAfter(kPreviewDelay, foundation::DispatchQueue::main(), [weak] {
        if (auto self = weak.lock()) self->checkWithdrawCount();
    });
    return true;
}

void ZVIncomeWithdrawTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The delegate and the button's target need the cell's shared pointer,
    // which the constructor has not.
    if (!wired_) {
        // Set first so the wiring runs once, however often layout happens.
        wired_ = true;
        auto self = std::static_pointer_cast<ZVIncomeWithdrawTableViewCell>(shared_from_this());
        textFieldWithdraw_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        buttonWithdrawAll_->addTarget(self, &ZVIncomeWithdrawTableViewCell::withdrawAllAction,
                                      ui::ControlEvents::TouchUpInside);
    }
    const gfx::Rect b = contentView()->bounds();
    textFieldWithdraw_->setFrame(
        {(b.width() - kFieldWidth) / 2, kFieldTop, kFieldWidth, kFieldHeight});
    const double previewTop = textFieldWithdraw_->frame().maxY() + kPreviewGap;
    // The label's height comes from its text, so the button's y follows the preview's size.
    const double previewHeight = labelWithdrawCount_->sizeThatFits({}).height;
    labelWithdrawCount_->setFrame({0, previewTop, b.width(), previewHeight});
    const gfx::Size buttonSize = buttonWithdrawAll_->sizeThatFits({});
    buttonWithdrawAll_->setFrame({(b.width() - buttonSize.width) / 2,
                                  labelWithdrawCount_->frame().maxY() + kButtonGap,
                                  buttonSize.width, buttonSize.height});
}
