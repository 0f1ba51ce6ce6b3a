/*
 * Lays out a row of tab buttons whose widths come from their title lengths, and centres the row as
 * a group. It also switches which tab's underline and content view are visible. Each button's tag
 * is its index, so a tap goes through menuAction to clickMenuAtIndex, which asks the delegate
 * before changing the selection. The button, view and underline arrays are filled together in
 * setupView and stay index-aligned.
 */
#include "ui/ZVTabMenuView.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Context.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kUnderlineHeight = 2.5;

// A colour string that does not parse falls back to clear instead of failing.
gfx::Color hex(const std::string& text) {
    return colorWithHexString(text, 1).value_or(gfx::Color::clear());
}

}  // namespace

ZVTabMenuView::ZVTabMenuView(const gfx::Rect& frame, std::vector<Entry> menus)
    : ui::View(frame), menus_(std::move(menus)) {
    setupView();
}

void ZVTabMenuView::setupView() {
    setBackgroundColor(hex(bgColor_));
    const double w = bounds().width();
    const double h = bounds().height();
    const double n = static_cast<double>(menus_.size());
    double chars = 0;
    for (const auto& e : menus_) chars += static_cast<double>(foundation::utf16Length(e.title));
    // The start x centres the whole group. On a 375-wide bar with titles of 2 and 4 characters,
    // the buttons are 48 and 76 wide with a 25 gap, so x = (375 - 149) / 2 = 113.
    double x = (w - 2 * buttonPaddingLeftAndRight_ * n - chars * buttonWidthPerChar_ -
                buttonPaddingBetween_ * (n - 1)) /
               2;
    for (std::size_t i = 0; i < menus_.size(); ++i) {
        const auto& entry = menus_[i];
        const double bw =
            static_cast<double>(foundation::utf16Length(entry.title)) * buttonWidthPerChar_ +
            2 * buttonPaddingLeftAndRight_;
        auto button = std::make_shared<ui::Button>(gfx::Rect{x, 0, bw, h});
        button->setTag(static_cast<int>(i));
        button->setTitle(entry.title);
        button->addTarget(
            [this](ui::Control& sender) { menuAction(static_cast<ui::Button&>(sender)); },
            ui::ControlEvents::TouchUpInside, this);
        button->setTitleColor(hex(titleColor_));
        button->titleLabel()->setFont(gfx::Font::systemFont(14));
        auto underline = ui::Layer::layer();
        underline->setBackgroundColor(hex(selectedColor_));
        underline->setHidden(true);
        underline->setFrame({0, h - kUnderlineHeight, bw, kUnderlineHeight});
        button->layer()->addSublayer(underline);
        addSubview(button);
        arrayView_.push_back(entry.view);
        arrayButton_.push_back(button);
        arrayBorder_.push_back(underline);
        x = button->frame().maxX() + buttonPaddingBetween_;
    }
    // No delegate can be set before the constructor returns, so the first tab is always selected
    // here without asking one.
    if (!arrayButton_.empty()) menuAction(*arrayButton_.front());
}

void ZVTabMenuView::menuAction(ui::Button& button) {
    clickMenuAtIndex(button.tag());
}

void ZVTabMenuView::clickMenuAtIndex(long index) {
    // A delegate that returns false leaves the current selection unchanged; with no delegate,
    // every index is accepted.
    if (auto d = deletage(); d && !d->showMenuAtIndex(index)) return;
    if (arrayButton_.empty()) return;
    for (std::size_t i = 0; i < arrayButton_.size(); ++i) {
        // An index outside the range hides every underline and every content view.
        const bool selected = static_cast<long>(i) == index;
        arrayBorder_[i]->setHidden(!selected);
        if (arrayView_[i]) arrayView_[i]->setHidden(!selected);
    }
}

void ZVTabMenuView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    context.setFillColor(gfx::Color::whiteColor());
    context.fillRect(rect);
    context.setStrokeColor(colorWithHexColorString("d9d9d9", 1));
    context.strokeRect({rect.x(), rect.height() - 0.5, rect.width(), 0.5});
    context.strokeRect({rect.x(), 0, rect.width(), 0.5});
}
