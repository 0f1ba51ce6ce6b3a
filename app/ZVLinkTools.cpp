#include "app/ZVLinkTools.h"

#include <cctype>
#include <string_view>

#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/Regex.h"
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
    static const auto regex =
        foundation::Regex::make("[a-zA-Z]+://[^\\s]*", foundation::Regex::CaseInsensitive);
    if (!regex) return std::nullopt;
    auto match = regex->firstMatch(text);
    if (!match) return std::nullopt;
    return match->text;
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
