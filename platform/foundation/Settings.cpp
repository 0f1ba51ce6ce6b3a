/*
 * Resolves a setting by key: the environment variable named by environmentName wins, then the
 * key's entry in the bundle's "settings" property list. The integer and boolean readers parse the
 * same text that string(key) returns.
 */
#include "platform/foundation/Settings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"

namespace foundation {

Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

// Letters and digits are upper-cased and every other byte becomes "_". A "_" is also inserted
// before a capital that follows a lower-case letter or digit, so "v2Key" gives V2_KEY, while
// "HTTPServer" gives HTTPSERVER.
std::string Settings::environmentName(std::string_view key) {
    std::string name = "ZORVEL_";
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        const bool wordStart = std::isupper(c) && i > 0 &&
                               (std::islower(static_cast<unsigned char>(key[i - 1])) ||
                                std::isdigit(static_cast<unsigned char>(key[i - 1])));
        if (wordStart) name += '_';
        name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
    return name;
}

std::optional<std::string> Settings::string(std::string_view key) const {
    if (key.empty()) return std::nullopt;
    if (const char* env = std::getenv(environmentName(key).c_str())) return std::string(env);
    auto file = Bundle::main().propertyList("settings");
    if (!file) return std::nullopt;
    Value v = Value(*file)[key];
    // Objects, arrays and null count as unset, so the caller's fallback applies to them.
    if (!v.isString() && !v.isNumber() && !v.isBool()) return std::nullopt;
    return v.stringValue();
}

std::string Settings::string(std::string_view key, std::string_view fallback) const {
    auto value = string(key);
    return value ? *value : std::string(fallback);
}

long long Settings::integer(std::string_view key, long long fallback) const {
    auto value = string(key);
    // A set value that isn't a number still wins over fallback: "abc" reads as 0.
    return value ? longLongValue(*value) : fallback;
}

bool Settings::boolean(std::string_view key, bool fallback) const {
    auto value = string(key);
    return value ? boolValue(*value) : fallback;
}

}  // namespace foundation
