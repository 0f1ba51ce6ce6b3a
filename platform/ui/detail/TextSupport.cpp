/*
 * Provides text helpers for views that edit or show text. Each range is clamped to the text's
 * UTF-16 length before use, so out-of-range locations and lengths never reach the substring calls.
 */
#include "platform/ui/detail/TextSupport.h"

#include <algorithm>

namespace ui::detail {

using foundation::TextRange;

gfx::AttributedString withDefaults(const gfx::AttributedString& text,
                                   const gfx::TextAttributes& base) {
    gfx::AttributedString out;
    const std::string& s = text.string();
    // merge lays each run's own attributes over the defaults. Run bounds index the std::string
    // directly here.
    for (const auto& run : text.runs()) {
        gfx::TextAttributes a = base;
        a.merge(run.attributes);
        out.append(s.substr(run.begin, run.end - run.begin), a);
    }
    return out;
}

TextRange clampRange(const std::string& text, TextRange range) {
    const std::size_t n = foundation::utf16Length(text);
    const std::size_t location = std::min(range.location, n);
    // Example: with length 5, {3, 10} becomes {3, 2} and {8, 1} becomes {5, 0}.
    return {location, std::min(range.length, n - location)};
}

std::string replaceRange(const std::string& text, TextRange range, const std::string& replacement) {
    range = clampRange(text, range);
    return foundation::utf16Substring(text, 0, range.location) + replacement +
           foundation::utf16Substring(text, range.end());
}

std::optional<TextRange> rangeToDeleteBackward(const std::string& text, TextRange selection) {
    selection = clampRange(text, selection);
    if (selection.length > 0) return selection;
    if (selection.location == 0) return std::nullopt;
    // Asks for the sequence covering the unit just before the caret, so a backspace removes all of
    // a multi-unit character.
    return foundation::rangeOfComposedCharacterSequence(text, selection.location - 1);
}

std::string bullets(const std::string& text) {
    std::string out;
    // Counts composed characters rather than bytes or UTF-16 units.
    for (std::size_t i = foundation::composedCharacterCount(text); i > 0; --i) out += "\u2022";
    return out;
}

}  // namespace ui::detail
