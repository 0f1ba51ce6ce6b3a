/*
 * Lays out a section header or footer: a content view that fills the bounds, an optional
 * background view behind it, and a title label made on first use. The label's font, colour, line
 * count and position follow the look the table sets. textLabel() reapplies the current look when
 * it creates the label, so a look set before the label exists still takes effect.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

constexpr double kMargin = 15;
constexpr double kGroupedTitleGap = 7;

}  // namespace

// Starts at 320 by 22 points, and the content view gets the same frame until layoutSubviews sizes
// it to the bounds.
TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 22}),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect{0, 0, 320, 22})) {
    addSubview(contentView_);
}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView_->addSubview(textLabel_);
        setLook(look_);
    }
    return textLabel_;
}

void TableViewHeaderFooterView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps the background behind the content view.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewHeaderFooterView::setLook(Look look) {
    look_ = look;
    if (look == Look::PlainHeader) setBackgroundColor(gfx::Color::white(0.97));
    // The plain header's background colour applies even without a label; label styling waits until
    // textLabel() creates one and calls back here.
    if (!textLabel_) return;
    if (look == Look::PlainHeader) {
        textLabel_->setFont(gfx::Font::boldSystemFont(14));
        textLabel_->setTextColor(gfx::Color::white(0.2));
    } else if (look != Look::Custom) {
        textLabel_->setFont(gfx::Font::systemFont(13));
        textLabel_->setTextColor(gfx::Color::rgba(0.43, 0.43, 0.45));
        textLabel_->setNumberOfLines(look == Look::GroupedFooter ? 0 : 1);
    }
    setNeedsLayout();
}

void TableViewHeaderFooterView::layoutSubviews() {
    const Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    contentView_->setFrame(b);
    if (!textLabel_) return;
    // Example: bounds 320 wide give a 290-point label; bounds narrower than 30 points give zero.
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    const Size s = textLabel_->sizeThatFits({width, 0});
    const double h = std::min(s.height, b.height());
    switch (look_) {
        case Look::GroupedHeader:
            // The title sits at the bottom of the gap above the section.
            textLabel_->setFrame({kMargin, b.height() - kGroupedTitleGap - h, width, h});
            break;
        case Look::GroupedFooter:
            textLabel_->setFrame({kMargin, kGroupedTitleGap, width, h});
            break;
        default:
            // Example: a height of 22 and a label 17 high centre at 2.5, which rounds to 3.
            textLabel_->setFrame({kMargin, std::round((b.height() - h) / 2), width, h});
            break;
    }
}

}  // namespace ui
