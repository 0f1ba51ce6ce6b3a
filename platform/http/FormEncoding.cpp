#include "platform/http/FormEncoding.h"

#include <algorithm>
#include <vector>

namespace http {

namespace {

// UTF-8 to UTF-16 code units; a malformed byte stands for itself so that
// distinct inputs stay distinct.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = -1;
        char32_t cp = 0;
        if (c < 0x80) {
            extra = 0, cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1, cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, cp = c & 0x07;
        }
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) valid = false;
            cp = cp << 6 | (cc & 0x3f);
        }
        if (!valid) {
            out.push_back(c);
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

bool ordinalLess(std::string_view a, std::string_view b) {
    return toUtf16(a) < toUtf16(b);
}

std::string percentEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

std::string formEncode(const Parameters& parameters) {
    std::vector<const Parameters::value_type*> pairs;
    pairs.reserve(parameters.size());
    for (const auto& p : parameters) pairs.push_back(&p);
    std::sort(pairs.begin(), pairs.end(),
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
