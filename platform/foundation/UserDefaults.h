#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The app's user defaults: booleans, integers, doubles and texts under text
// keys, kept in "Library/Preferences/com.zorvel.app.json" of the app home and
// written atomically after every change. Safe from any thread. When the home
// changes (a test's fresh $ZORVEL_HOME) the store is read again from there.
class UserDefaults {
  public:
    static UserDefaults& standard();

    // An absent key reads as false, 0 or none; a value of another kind is
    // converted by the platform's rules ("1" reads as true and as 1).
    bool boolForKey(std::string_view key) const;
    long long integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // A text, or a number as its text; none otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    void setBool(bool value, std::string_view key);
    void setInteger(long long value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setString(std::string_view value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Every change is already on disk; true when the last write succeeded.
    bool synchronize();

    std::filesystem::path filePath() const;

    UserDefaults();
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

  private:
    struct Store;
    Store& storeLocked() const;
    void put(std::string_view key, const nlohmann::json& value);

    mutable std::mutex mutex_;
    std::unique_ptr<Store> store_;
};

}  // namespace foundation
