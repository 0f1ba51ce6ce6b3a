/*
 * Loads a remix resource's configuration. Text first loses its trailing commas and is parsed by
 * nlohmann::json without exceptions; when the result is an object, only its recognised keys are
 * copied into the config's own JSON object. Every reader goes through value(), which wraps that
 * object in a foundation::Value and indexes it, so each read sees the keys exactly as the file
 * gave them.
 */
#include "camera/ZVRemixConfig.h"

#include <nlohmann/json.hpp>

#include <array>

#include "platform/foundation/FileManager.h"

namespace {

// The only keys a config keeps; any other key in a file is dropped on load, so reading a new key
// needs it added here and the array size raised.
constexpr std::array<std::string_view, 23> kKeys = {"name",
                                                    "type",
                                                    "subtype",
                                                    "width",
                                                    "height",
                                                    "duration",
                                                    "isHasSound",
                                                    "fontName",
                                                    "fontSize",
                                                    "fontColor",
                                                    "rate",
                                                    "pitch",
                                                    "tempo",
                                                    "centerX",
                                                    "centerY",
                                                    "volume",
                                                    "bgvolume",
                                                    "speed",
                                                    "shadowRadius",
                                                    "shadowColor",
                                                    "outlineWidth",
                                                    "outlineColor",
                                                    "outlineColorAlpha"};

// Exact, case-sensitive match against each of the 23 keys.
bool isKey(std::string_view key) {
    for (std::string_view k : kKeys)
        if (k == key) return true;
    return false;
}

// Drops each comma that only whitespace separates from a closing bracket or
// brace; text inside strings is left alone.
std::string withoutTrailingCommas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a string each character is copied as is. A backslash also copies the character
        // after it, so an escaped quote does not end the string.
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == ',') {
            // Looks past spaces, tabs and line breaks only. For example, "[1, 2,\n]" becomes "[1,
            // 2\n]" with the whitespace kept, while a comma followed by whitespace and then the
            // end of the text stays.
            std::size_t j = i + 1;
            while (j < text.size() &&
                   (text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r'))
                ++j;
            if (j < text.size() && (text[j] == ']' || text[j] == '}')) continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

std::optional<nlohmann::json> ZVParseLenientJson(std::string_view text) {
    // With exceptions off, malformed text comes back as a discarded value instead of throwing, and
    // that becomes none.
    nlohmann::json parsed =
        nlohmann::json::parse(withoutTrailingCommas(text), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

ZVRemixConfig::ZVRemixConfig()
    : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
ZVRemixConfig::~ZVRemixConfig() = default;

std::shared_ptr<ZVRemixConfig> ZVRemixConfig::initWithDictionary(const nlohmann::json& dictionary) {
    auto config = std::make_shared<ZVRemixConfig>();
    if (!dictionary.is_object()) return config;
    for (const auto& [key, value] : dictionary.items())
        if (isKey(key)) (*config->values_)[key] = value;
    return config;
}

std::shared_ptr<ZVRemixConfig> ZVRemixConfig::contentsOfFile(const std::string& path,
                                                             foundation::Error* error) {
    const std::optional<std::string> text = foundation::FileManager::readFile(path);
    // Both failures use code -1 and differ only in the message; error is written only when the
    // caller passed one.
    if (!text) {
        if (error) *error = foundation::Error("resource configuration missing: " + path, -1);
        return nullptr;
    }
    const std::optional<nlohmann::json> parsed = ZVParseLenientJson(*text);
    // Valid JSON that is an array or a scalar is treated as unreadable too.
    if (!parsed || !parsed->is_object()) {
        if (error) *error = foundation::Error("resource configuration unreadable: " + path, -1);
        return nullptr;
    }
    return initWithDictionary(*parsed);
}

foundation::Value ZVRemixConfig::value(std::string_view key) const {
    return foundation::Value(*values_)[key];
}

std::optional<double> ZVRemixConfig::number(std::string_view key) const {
    const foundation::Value v = value(key);
    // Missing and null both give none; any other value is left to doubleValue to convert.
    if (!v.exists() || v.isNull()) return std::nullopt;
    return v.doubleValue();
}

long long ZVRemixConfig::wholeNumber(std::string_view key) const {
    // Unlike number() and text(), there is no missing or null check here; the result is whatever
    // longLongValue gives.
    return value(key).longLongValue();
}

std::optional<std::string> ZVRemixConfig::text(std::string_view key) const {
    const foundation::Value v = value(key);
    if (!v.exists() || v.isNull()) return std::nullopt;
    return v.stringValue();
}
