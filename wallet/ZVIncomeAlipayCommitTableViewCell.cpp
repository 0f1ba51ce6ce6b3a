/*
 * Builds the submit row's single button and hands a tap on it to the delegate, if one still
 * exists. The button's action is attached on the first layout, not in the constructor. Each layout
 * stretches the button to the content width less the side margins.
 */
#include "wallet/ZVIncomeAlipayCommitTableViewCell.h"

#include "platform/ui/Button.h"
#include "ui/UIColor+Hex.h"

namespace {
// Points. kTop plus kButtonHeight is 54, which leaves 9 of the 63-point row below the button.
constexpr double kTop = 10, kSide = 17, kButtonHeight = 44;
}  // namespace

ZVIncomeAlipayCommitTableViewCell::ZVIncomeAlipayCommitTableViewCell(
    ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const gfx::Color background = colorWithHexColorString("f7f7f7", 1);
    setBackgroundColor(background);
    contentView()->setBackgroundColor(background);
    btnCommit_ = std::make_shared<ui::Button>();
    btnCommit_->setTitle("提 现");
    btnCommit_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    btnCommit_->setTitleColor(colorWithHexColorString("191919", 1));
    btnCommit_->layer()->setCornerRadius(6);
    contentView()->addSubview(btnCommit_);
}

void ZVIncomeAlipayCommitTableViewCell::commitAction() {
    // Ends editing among this cell's own views before the delegate is told.
    endEditing(true);
    // The delegate is held weakly; once it is gone a tap does nothing.
    if (auto d = delegate_.lock()) d->onAlipayInfoCommit(*this);
}

void ZVIncomeAlipayCommitTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The target needs the cell's shared pointer, which the constructor has not.
    if (!wired_) {
        // Set before wiring so later layouts never add a second target, which would run
        // commitAction twice per tap.
        wired_ = true;
        btnCommit_->addTarget(
            std::static_pointer_cast<ZVIncomeAlipayCommitTableViewCell>(shared_from_this()),
            &ZVIncomeAlipayCommitTableViewCell::commitAction, ui::ControlEvents::TouchUpInside);
    }
    const double width = contentView()->bounds().width();
    // Example: a 375-point-wide content view gives a button 341 points wide at x 17.
    btnCommit_->setFrame({kSide, kTop, width - 2 * kSide, kButtonHeight});
}
