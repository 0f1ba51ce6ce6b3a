#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Hosts, keys and secrets: settings.json of the bundle's resources, each key
// overridden by the environment variable ZORVEL_<KEY> ("api_host" and
// "apiHost" both read ZORVEL_API_HOST), read on every call. Values may be
// secrets: nothing here logs them, and callers must not either.
class Settings {
  public:
    static Settings& shared();

    // A text, or a number or boolean as its text; none when the key is unset.
    std::optional<std::string> string(std::string_view key) const;
    std::string string(std::string_view key, std::string_view fallback) const;
    long long integer(std::string_view key, long long fallback = 0) const;
    bool boolean(std::string_view key, bool fallback = false) const;
    bool contains(std::string_view key) const { return string(key).has_value(); }

    static std::string environmentName(std::string_view key);
};

}  // namespace foundation
