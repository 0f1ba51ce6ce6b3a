/*
 * Sets up a label in one call, filling in defaults for missing text, colour and line count.
 */
#include "ui/QJLabel.h"

QJLabel::QJLabel(const gfx::Rect& frame, const std::optional<std::string>& text,
                 const gfx::Font& font, const std::optional<gfx::Color>& textColor,
                 gfx::TextAlignment textAlignment, int numberLines)
    : ui::Label(frame) {
    setBackgroundColor(gfx::Color::clear());
    setText(text.value_or(""));
    setTextColor(textColor.value_or(gfx::Color::black()));
    setFont(font);
    setTextAlignment(textAlignment);
    // A negative count becomes 0, which means unlimited and wraps at words; e.g. 2 keeps two lines
    // and truncates the tail.
    const int lines = numberLines < 0 ? 0 : numberLines;
    setNumberOfLines(lines);
    setLineBreakMode(lines == 0 ? gfx::LineBreakMode::WordWrap : gfx::LineBreakMode::TruncateTail);
}
