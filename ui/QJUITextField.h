#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"

// A text field that draws its placeholder in its own colour and font.
class QJUITextField : public ui::TextField {
  public:
    QJUITextField();
    explicit QJUITextField(const gfx::Rect& frame);

    const gfx::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const gfx::Color& color);
    const gfx::Font& placeholderFont() const { return placeholderFont_; }
    void setPlaceholderFont(const gfx::Font& font);

    // The rectangle the placeholder is drawn in, within the given one: 2 points
    // in, and vertically around the middle for the font's point size.
    gfx::Rect placeholderDrawingRect(const gfx::Rect& rect) const;
    void drawPlaceholderInRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    gfx::Color placeholderColor_ = gfx::Color::white(0.5);
    gfx::Font placeholderFont_ = gfx::Font::systemFont(17);
};
