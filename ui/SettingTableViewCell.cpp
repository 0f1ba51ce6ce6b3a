/*
 * Paints the cell white and strokes light-grey hairlines: one along the bottom of every cell, and
 * one along the top only when the cell is marked first, so stacked cells share a single line
 * between them.
 */
#include "ui/SettingTableViewCell.h"

#include "platform/graphics/Context.h"
#include "ui/UIColor+Hex.h"

SettingTableViewCell::SettingTableViewCell(ui::TableViewCellStyle style,
                                           std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void SettingTableViewCell::setIsFirstCell(bool first) {
    isFirstCell_ = first;
    // A redraw is needed because a reused cell may gain or lose its top line.
    setNeedsDisplay();
}

void SettingTableViewCell::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    context.setFillColor(gfx::Color::whiteColor());
    context.fillRect(rect);
    context.setStrokeColor(colorWithHexColorString("cbcbcb", 1));
    const gfx::Rect b = bounds();
    // A 0.1-point-high rectangle lying on the bottom edge.
    context.strokeRect({0, b.height() - 0.1, b.width(), 0.1});
    if (isFirstCell_) context.strokeRect({0, 0, b.width(), 0.1});
}
