#include "messaging/ZVMessageTextView.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"

namespace {
constexpr std::size_t kMaxPlaceholder = 33;
}

ZVMessageTextView::ZVMessageTextView(const gfx::Rect& frame) : ui::TextView(frame) {
    setFont(gfx::Font::systemFont(16));
    setTextColor(gfx::Color::black());
    setBackgroundColor(gfx::Color::whiteColor());
    setScrollEnabled(true);
    setTextAlignment(gfx::TextAlignment::Left);
}

void ZVMessageTextView::setPlaceHolder(const std::string& text) {
    if (foundation::utf16Length(text) > kMaxPlaceholder)
        placeHolder_ =
            foundation::trimWhitespace(foundation::utf16Prefix(text, kMaxPlaceholder - 8)) + "...";
    else
        placeHolder_ = text;
    setNeedsDisplay();
}

void ZVMessageTextView::setPlaceHolderTextColor(gfx::Color color) {
    placeHolderTextColor_ = color;
    setNeedsDisplay();
}

void ZVMessageTextView::insertText(const std::string& text) {
    ui::TextView::insertText(text);
    setNeedsDisplay();
}

void ZVMessageTextView::deleteBackward() {
    ui::TextView::deleteBackward();
    setNeedsDisplay();
}

void ZVMessageTextView::drawRect(gfx::Context& context, const gfx::Rect& rect) {
    ui::TextView::drawRect(context, rect);
    if (!text().empty() || placeHolder_.empty()) return;
    gfx::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = placeHolderTextColor_;
    gfx::ParagraphStyle paragraph;
    paragraph.alignment = textAlignment();
    attributes.paragraphStyle = paragraph;
    gfx::TextLayout::Options options;
    options.width = bounds().width() - 20;
    gfx::TextLayout(gfx::AttributedString(placeHolder_, attributes), options)
        .draw(context, {bounds().minX() + 10, bounds().minY() + 7});
}
