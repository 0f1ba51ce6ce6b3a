#pragma once

#include <optional>
#include <string>

#include "platform/ui/Label.h"

// A label made in one call.
class QJLabel : public ui::Label {
  public:
    QJLabel() = default;
    explicit QJLabel(const gfx::Rect& frame) : ui::Label(frame) {}
    // Clear background; no text reads as empty and no colour as black; a
    // negative line count means no limit. Unlimited labels wrap at words,
    // limited ones cut the tail.
    QJLabel(const gfx::Rect& frame, const std::optional<std::string>& text, const gfx::Font& font,
            const std::optional<gfx::Color>& textColor, gfx::TextAlignment textAlignment,
            int numberLines);
};
