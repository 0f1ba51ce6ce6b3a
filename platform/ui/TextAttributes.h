#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

// The text of a view that shows text (labels, text views, text fields) and
// the attributes it is drawn with where attributed text says nothing: font,
// colour and alignment. Plain text and attributed text replace each other;
// text() always holds the characters. The view hears every change.
class TextAttributes {
  public:
    virtual ~TextAttributes() = default;

    const std::string& text() const { return text_; }
    // Replaces any attributed text.
    void setText(std::string text);
    // None unless attributed text was set.
    const std::optional<gfx::AttributedString>& attributedText() const { return attributed_; }
    // Also sets text() to its characters; none goes back to plain text.
    void setAttributedText(std::optional<gfx::AttributedString> text);

    const gfx::Font& font() const { return font_; }
    void setFont(gfx::Font font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);

  protected:
    explicit TextAttributes(gfx::Font font) : font_(std::move(font)) {}

    enum class TextChange { Text, Font, Appearance };
    virtual void textAttributesChanged(TextChange change) = 0;

    std::string text_;
    std::optional<gfx::AttributedString> attributed_;
    gfx::Font font_;
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Natural;
};

}  // namespace ui
