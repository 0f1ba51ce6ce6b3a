#include "messaging/ZVMessageTextView.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"

namespace {
// The text container's own inset, to which the content inset adds.
constexpr gfx::EdgeInsets kContainerInset{8, 0, 8, 0};
}  // namespace

ZVMessageTextView::ZVMessageTextView() {
    setup();
}

ZVMessageTextView::ZVMessageTextView(const gfx::Rect& frame) : ui::TextView(frame) {
    setup();
}

void ZVMessageTextView::setup() {
    // Typing does not pass through the text setters, so the placeholder
    // follows the edits through the change notification. The token dies with
    // the view, which ends the observation.
    const ui::View* self = this;
    textChangeToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, foundation::NotificationObject(self),
        [this](const foundation::Notification&) { setNeedsDisplay(); });
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    setScrollEnabled(true);
    setFont(gfx::Font::systemFont(16));
    setTextColor(gfx::Color::black());
    setBackgroundColor(gfx::Color::whiteColor());
    traits().returnKeyType = ui::ReturnKeyType::Default;
    setTextAlignment(gfx::TextAlignment::Left);
    setContentInset({});
}

void ZVMessageTextView::setPlaceHolder(const std::string& text) {
    if (text == placeHolder_) return;
    const std::size_t max = maxCharactersPerLine();
    if (foundation::utf16Length(text) > max)
        placeHolder_ =
            foundation::trimWhitespaceAndNewlines(foundation::utf16Prefix(text, max - 8)) + "...";
    else
        placeHolder_ = text;
    setNeedsDisplay();
}

void ZVMessageTextView::setPlaceHolderTextColor(gfx::Color color) {
    if (color == placeHolderTextColor_) return;
    placeHolderTextColor_ = color;
    setNeedsDisplay();
}

void ZVMessageTextView::setContentInset(gfx::EdgeInsets inset) {
    contentInset_ = inset;
    setTextContainerInset({kContainerInset.top + inset.top, kContainerInset.left + inset.left,
                           kContainerInset.bottom + inset.bottom,
                           kContainerInset.right + inset.right});
}

std::size_t ZVMessageTextView::numberOfLinesForMessage(const std::string& text) {
    return foundation::utf16Length(text) / maxCharactersPerLine() + 1;
}

void ZVMessageTextView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    ui::TextView::drawRect(context, rect);
    if (!text().empty() || placeHolder_.empty()) return;
    gfx::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = placeHolderTextColor_;
    gfx::TextLayout::Options options;
    // The platform draws into (10, 7) at the drawn rectangle's size, so the
    // right and bottom run past the view and clip there.
    options.width = std::max(1.0, rect.width());
    options.height = std::max(1.0, rect.height());
    options.alignment = textAlignment();
    options.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    gfx::TextLayout(gfx::AttributedString(placeHolder_, attributes), options)
        .draw(context, {bounds().minX() + 10, bounds().minY() + 7});
}
