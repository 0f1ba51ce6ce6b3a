#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

// Draws a text as justified paragraphs, 11 points apart, 8 points in from
// the left and right.
class YLLabel : public ui::View {
  public:
    YLLabel();
    explicit YLLabel(const gfx::Rect& frame);

    // Replaces the text and redraws.
    void setText(const std::string& text);
    // These store without redrawing.
    void setString(gfx::AttributedString string) { string_ = std::move(string); }
    void setFont(std::optional<gfx::Font> font) { font_ = std::move(font); }
    void setTextColor(std::optional<gfx::Color> color) { textColor_ = color; }

    const gfx::AttributedString& string() const { return string_; }
    const std::optional<gfx::Font>& font() const { return font_; }
    const std::optional<gfx::Color>& textColor() const { return textColor_; }

    // Applies the paragraph style, the font (bold system 12 when none) and the
    // colour over the whole text.
    void formatString();
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    gfx::AttributedString string_;
    std::optional<gfx::Font> font_;
    std::optional<gfx::Color> textColor_;
};
