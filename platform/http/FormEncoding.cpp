/*
 * Builds form bodies and query strings: pairs are ordered by the UTF-16 code units of their keys,
 * and each key and value is percent-escaped by the foundation text helpers.
 */
#include "platform/http/FormEncoding.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Text.h"

namespace http {

std::string percentEscape(std::string_view text) {
    return foundation::percentEncode(text);
}

bool ordinalLess(std::string_view a, std::string_view b) {
    return foundation::lessUtf16(a, b);
}

// Sorts pointers to the pairs instead of copying them. Example: {"b":"1", "a":"x y"} becomes
// "a=x%20y&b=1". An empty map gives an empty string.
std::string formEncode(const Parameters& parameters) {
    std::vector<const Parameters::value_type*> pairs;
    pairs.reserve(parameters.size());
    for (const auto& p : parameters) pairs.push_back(&p);
    // Stable: keys that read alike in UTF-16 (broken UTF-8) keep byte order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto* a, const auto* b) { return ordinalLess(a->first, b->first); });
    std::string out;
    for (const auto* p : pairs) {
        if (!out.empty()) out.push_back('&');
        out += percentEscape(p->first);
        out.push_back('=');
        out += percentEscape(p->second);
    }
    return out;
}

}  // namespace http
