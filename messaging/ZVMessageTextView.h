#pragma once

#include <string>

#include "platform/ui/TextView.h"

// PLACEHOLDER: placeholder text and defaults only; the chat input bar does not use it yet

// A multi-line text view that shows a placeholder while its text is empty.
class ZVMessageTextView : public ui::TextView {
  public:
    explicit ZVMessageTextView(const gfx::Rect& frame);

    const std::string& placeHolder() const { return placeHolder_; }
    // Longer than 33 characters, the text is cut to 25, trimmed and ended with "...".
    void setPlaceHolder(const std::string& text);
    gfx::Color placeHolderTextColor() const { return placeHolderTextColor_; }
    void setPlaceHolderTextColor(gfx::Color color);

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::string placeHolder_;
    gfx::Color placeHolderTextColor_ = gfx::Color::white(0.7);
};
