/*
 * Builds the shared frame of each home-page row. A grey cell, background view and content view
 * surround a white panel that starts below a 12-point band, with the title label on it. Two
 * hairlines are added to the cell itself rather than to the content view. layoutSubviews re-sizes
 * the panel and the lines on each pass, so they follow whatever height the table gives the row.
 * rowWidth and titleBottom are static, so subclasses can place views and compute heights before
 * any layout.
 */
#include "people/ZVUserHomeRowCell.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

ZVUserHomeRowCell::ZVUserHomeRowCell(std::string reuseIdentifier, const std::string& title)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    setBackgroundColor(grey);
    auto background = std::make_shared<ui::View>();
    background->setBackgroundColor(grey);
    setBackgroundView(background);
    contentView()->setBackgroundColor(grey);
    panel_ = std::make_shared<ui::View>();
    panel_->setBackgroundColor(gfx::Color::whiteColor());
    // The panel is added first, so the title and every subview a subclass adds later sit above it.
    // It takes no touches itself.
    panel_->setUserInteractionEnabled(false);
    contentView()->addSubview(panel_);
    labelTitle_ = std::make_shared<ui::Label>(
        gfx::Rect{kMargin, kBandHeight, rowWidth() - 2 * kMargin, kTitleHeight});
    labelTitle_->setFont(gfx::Font::systemFont(16));
    labelTitle_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelTitle_->setText(title);
    contentView()->addSubview(labelTitle_);
    for (auto* line : {&topLine_, &bottomLine_}) {
        *line = std::make_shared<ui::View>();
        (*line)->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
        (*line)->setUserInteractionEnabled(false);
        // The lines are on the cell, not the content view, so their frames use the cell's bounds.
        addSubview(*line);
    }
}

// This is the screen width, not the cell's, so it is available to static height code before any
// cell exists.
double ZVUserHomeRowCell::rowWidth() {
    return ui::Screen::main().bounds().width();
}

void ZVUserHomeRowCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // The max keeps the panel's height from going negative while the content view is shorter than
    // the band.
    panel_->setFrame({0, kBandHeight, b.width(), std::max(0.0, b.height() - kBandHeight)});
    // Drawn over the content, as lines the cell draws itself would be.
    topLine_->setFrame({0, kBandHeight - 0.5, bounds().width(), 0.5});
    bottomLine_->setFrame({0, bounds().height() - 0.5, bounds().width(), 0.5});
    bringSubviewToFront(topLine_.get());
    bringSubviewToFront(bottomLine_.get());
}
