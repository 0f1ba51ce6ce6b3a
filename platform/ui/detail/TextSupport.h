#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"

namespace ui::detail {

// Text steps shared by labels, text fields and text views; ranges count
// UTF-16 units as the platform's delegates see them.

// The text with `base` under each run's own attributes (a view's font and
// colour for runs that set none).
gfx::AttributedString withDefaults(const gfx::AttributedString& text,
                                   const gfx::TextAttributes& base);

// The range cut to the text's length.
foundation::TextRange clampRange(const std::string& text, foundation::TextRange range);
// The text with the range replaced.
std::string replaceRange(const std::string& text, foundation::TextRange range,
                         const std::string& replacement);
// What a backspace removes: the selection, else the whole composed character
// before the caret (an emoji with its modifiers); none at the start.
std::optional<foundation::TextRange> rangeToDeleteBackward(const std::string& text,
                                                           foundation::TextRange selection);
// One bullet per composed character, as secure entry shows text.
std::string bullets(const std::string& text);

}  // namespace ui::detail
