/*
 * Each setter stores its value and then reports the kind of change through textAttributesChanged,
 * so the view already sees the new value when it is told.
 */
#include "platform/ui/TextAttributes.h"

#include <utility>

namespace ui {

void TextAttributes::setText(std::string text) {
    attributed_.reset();
    text_ = std::move(text);
    textAttributesChanged(TextChange::Text);
}

void TextAttributes::setAttributedText(std::optional<gfx::AttributedString> text) {
    // Clearing the attributed text empties text() as well.
    text_ = text ? text->string() : std::string();
    attributed_ = std::move(text);
    textAttributesChanged(TextChange::Text);
}

void TextAttributes::setFont(gfx::Font font) {
    font_ = std::move(font);
    textAttributesChanged(TextChange::Font);
}

void TextAttributes::setTextColor(gfx::Color color) {
    textColor_ = color;
    textAttributesChanged(TextChange::Appearance);
}

void TextAttributes::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    textAttributesChanged(TextChange::Appearance);
}

}  // namespace ui
