#include "app/ZVLinkTools.h"

#include <cctype>
#include <string_view>

#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"

namespace {

constexpr std::string_view kYen = "\xEF\xBF\xA5";  // U+FFE5
constexpr const char* kTaobaoUrl = "taobao://";

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// What the platform accepts as a URL text: printable ASCII without the
// characters a URL may not hold, and well-formed percent escapes.
bool isValidUrlText(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = url[i];
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return false;
    }
    return !url.empty();
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether white space (ICU's \\s: tab, line feed, form feed, carriage return
// and the separators, category Z) starts at i.
bool isWhitespaceAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') return true;
    if (c < 0xC2) return false;
    auto byte = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    if (c == 0xC2 && byte(1) == 0xA0) return true;                     // no-break space
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return true;  // ogham space mark
    if (c == 0xE2 && byte(1) == 0x80) {
        const unsigned b = byte(2);
        // U+2000–U+200A, U+2028, U+2029, U+202F
        if ((b >= 0x80 && b <= 0x8A) || b == 0xA8 || b == 0xA9 || b == 0xAF) return true;
    }
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return true;  // U+205F
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return true;  // ideographic space
    return false;
}

bool isWebScheme(std::string_view url) {
    const std::string lower = foundation::lowercased(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

std::optional<std::string> ZVLinkTools::getTaobaoKeyString(const std::string& text) {
    const auto first = text.find(kYen);
    if (first == std::string::npos) return std::nullopt;
    const auto second = text.find(kYen, first + kYen.size());
    if (second == std::string::npos) return std::nullopt;
    return text.substr(first, second + kYen.size() - first);
}

std::optional<std::string> ZVLinkTools::getHttpString(const std::string& text) {
    // What the pattern "[a-zA-Z]+://[^\\s]*" finds first, in one pass: other
    // users write these texts, and a backtracking match takes quadratic time
    // on a long run of letters. The first "://" after a letter starts the
    // leftmost match (letter runs before two "://" cannot overlap).
    for (std::size_t colon = text.find("://"); colon != std::string::npos;
         colon = text.find("://", colon + 1)) {
        std::size_t start = colon;
        while (start > 0 && isAsciiLetter(text[start - 1])) --start;
        if (start == colon) continue;
        std::size_t end = colon + 3;
        while (end < text.size() && !isWhitespaceAt(text, end)) ++end;
        return text.substr(start, end - start);
    }
    return std::nullopt;
}

void ZVLinkTools::openTaobao() {
    auto& app = ui::Application::shared();
    if (app.canOpenURL(kTaobaoUrl)) app.openURL(kTaobaoUrl);
}

void ZVLinkTools::openWeb(const std::string& url) {
    if (!isWebScheme(url) || !isValidUrlText(url)) return;
    ui::Application::shared().openURL(url);
}

void ZVLinkTools::jumpLink(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    if (auto key = getTaobaoKeyString(*text)) {
        foundation::Pasteboard::general().setString(*key);
        openTaobao();
        return;
    }
    if (auto address = getHttpString(*text)) openWeb(*address);
}
