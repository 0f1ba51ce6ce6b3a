/*
 * Builds a circular badge with a small centred count label, and rewrites and re-centres that label
 * each time the count is set.
 */
#include "ui/ZVSuperscriptView.h"

#include <string>

ZVSuperscriptView::ZVSuperscriptView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::red());
    setClipsToBounds(true);
    // Half the frame width as the corner radius makes the badge a circle when the frame is square.
    layer()->setCornerRadius(frame.width() / 2);
    labelNumber_ = std::make_shared<ui::Label>();
    labelNumber_->setBackgroundColor(gfx::Color::clear());
    labelNumber_->setFont(gfx::Font::systemFont(10));
    labelNumber_->setTextColor(gfx::Color::whiteColor());
    labelNumber_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(labelNumber_);
}

void ZVSuperscriptView::setShowNum(long count) {
    showNum_ = count;
    labelNumber_->setText(count < 100 ? std::to_string(count) : "99");
    labelNumber_->sizeToFit();
    // Re-centred after sizeToFit, because the label's size changes with the text; "7" and "42"
    // both end up in the middle.
    labelNumber_->setCenter({bounds().width() / 2, bounds().height() / 2});
}
