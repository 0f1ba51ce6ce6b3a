/*
 * Refuses over-deep JSON with a quick bracket count before the text reaches nlohmann's parser,
 * which runs with exceptions off, so both too-deep and invalid text come back as the same
 * discarded value.
 */
#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

namespace foundation {

namespace {

// The deepest nesting of brackets outside strings; stops counting past limit.
bool nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[1]]]" returns true at the third opening bracket.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

nlohmann::json parseJson(std::string_view text, std::size_t maxDepth) {
    if (nestsDeeperThan(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace foundation
