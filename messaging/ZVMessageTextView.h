#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextView.h"

// A multi-line text view that draws a placeholder while its text is empty and
// estimates its number of lines from the text's length. The app runs with
// phone metrics: 33 characters to a line.
class ZVMessageTextView : public ui::TextView {
  public:
    ZVMessageTextView();
    explicit ZVMessageTextView(const gfx::Rect& frame);

    const std::string& placeHolder() const { return placeHolder_; }
    // Longer than maxCharactersPerLine(), the text is cut to 8 characters
    // fewer, trimmed and ended with "...".
    void setPlaceHolder(const std::string& text);
    gfx::Color placeHolderTextColor() const { return placeHolderTextColor_; }
    void setPlaceHolderTextColor(gfx::Color color);

    // Room added around the text container's own inset (the scroll inset of
    // the platform's text view); zero at start.
    gfx::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(gfx::EdgeInsets inset);

    std::size_t numberOfLinesOfText() const { return numberOfLinesForMessage(text()); }
    static std::size_t maxCharactersPerLine() { return 33; }
    // Length in UTF-16 units ÷ maxCharactersPerLine(), plus 1.
    static std::size_t numberOfLinesForMessage(const std::string& text);

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    void setup();

    std::string placeHolder_;
    // The platform's light grey.
    gfx::Color placeHolderTextColor_ = gfx::Color::white(2.0 / 3.0);
    gfx::EdgeInsets contentInset_{};
    foundation::NotificationCenter::Token textChangeToken_;
};
