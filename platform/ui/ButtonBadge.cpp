/*
 * Keeps one badge view per button: attach reuses the badge that of finds among the button's
 * subviews, or adds a new one, so repeated calls give the same badge. Setters that can change the
 * badge's size call refresh, which measures the text, sets the frame from the origin and applies
 * the hide-at-zero rule. The colour setters only ask for a redraw. drawRect paints the pill and
 * centres the text in it.
 */
#include "platform/ui/ButtonBadge.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"

namespace ui {

std::shared_ptr<ButtonBadge> ButtonBadge::of(const Button& button) {
    // dynamic_pointer_cast gives null for subviews of other types, so only a ButtonBadge is
    // returned, and the first one found wins.
    for (const auto& v : button.subviews())
        if (auto badge = std::dynamic_pointer_cast<ButtonBadge>(v)) return badge;
    return nullptr;
}

std::shared_ptr<ButtonBadge> ButtonBadge::attach(Button& button) {
    if (auto badge = of(button)) return badge;
    auto badge = std::make_shared<ButtonBadge>();
    button.addSubview(badge);
    // Refreshing right after adding gives the badge its frame and hidden state. With the empty
    // default value and hideAtZero_ true, a new badge starts hidden.
    badge->refresh();
    return badge;
}

ButtonBadge::ButtonBadge() {
    // A badge that takes no touches lets a tap on it reach the button underneath.
    setUserInteractionEnabled(false);
    setBackgroundColor(gfx::Color::clear());
    layer()->setZPosition(10);
}

void ButtonBadge::setValue(std::string value) {
    value_ = std::move(value);
    refresh();
}

void ButtonBadge::setFont(gfx::Font font) {
    font_ = std::move(font);
    refresh();
}

void ButtonBadge::setFillColor(gfx::Color color) {
    fill_ = color;
    setNeedsDisplay();
}

void ButtonBadge::setTextColor(gfx::Color color) {
    text_ = color;
    setNeedsDisplay();
}

void ButtonBadge::setPadding(double padding) {
    padding_ = padding;
    refresh();
}

void ButtonBadge::setShouldHideAtZero(bool hide) {
    hideAtZero_ = hide;
    refresh();
}

void ButtonBadge::setOrigin(gfx::Point origin) {
    origin_ = origin;
    refresh();
}

void ButtonBadge::refresh() {
    // An empty value is measured as one space, so the badge keeps the height of a line of text.
    const gfx::Size text = gfx::TextLayout(value_.empty() ? " " : value_, font_, {}).size();
    // Never narrower than high, so one character makes a round badge.
    const double height = text.height + 2 * padding_;
    // Example: padding 3 and text 8 wide, 13 high give height 19 and width max(19, 14) = 19, a
    // circle. Text 30 wide gives width 36.
    const double width = std::max(height, text.width + 2 * padding_);
    setFrame({origin_.x, origin_.y, width, height});
    // Only the exact strings "" and "0" hide it; "00" or " 0" stay shown.
    setHidden(hideAtZero_ && (value_.empty() || value_ == "0"));
    setNeedsDisplay();
}

void ButtonBadge::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect box = bounds();
    context.setFillColor(fill_);
    // A corner radius of half the height makes both ends semicircles.
    context.fill(gfx::Path::roundedRect(box, box.height() / 2));
    gfx::TextLayout text(value_, font_, {});
    const gfx::Size size = text.size();
    context.drawText(text, {(box.width() - size.width) / 2, (box.height() - size.height) / 2},
                     text_);
}

}  // namespace ui
