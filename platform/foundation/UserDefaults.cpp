/*
 * Keeps the defaults as one JSON object in memory, loaded from the preferences file under the
 * current home directory. Every public call takes mutex_ and then storeLocked, which reloads
 * whenever the computed path differs from the loaded one, so a change of home is picked up on the
 * next call. Each change rewrites the whole file, and synchronize only reports how the last write
 * went.
 */
#include "platform/foundation/UserDefaults.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

namespace foundation {

namespace {

constexpr const char* kFileName = "com.zorvel.app.json";

std::filesystem::path currentPath() {
    return FileManager::homeDirectory() / "Library" / "Preferences" / kFileName;
}

}  // namespace

struct UserDefaults::Store {
    std::filesystem::path path;
    nlohmann::json values = nlohmann::json::object();
    bool lastWriteOk = true;

    void load(std::filesystem::path from) {
        path = std::move(from);
        values = nlohmann::json::object();
        auto text = FileManager::readFile(path);
        // parse is told not to throw. An absent file, bad JSON or a top level that isn't an object
        // leaves the store empty and is passed to setAsideUnreadable.
        auto parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (parsed.is_object())
            values = std::move(parsed);
        else
            FileManager::setAsideUnreadable(path);  // not replaced by the next change
    }
    void save() {
        // The replace handler turns invalid UTF-8 in stored strings into U+FFFD instead of
        // throwing from dump.
        lastWriteOk = FileManager::writeAtomically(
            path, values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    Value value(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() ? Value() : Value(*it);
    }
};

UserDefaults& UserDefaults::standard() {
    static UserDefaults* defaults = new UserDefaults();  // used until the process ends
    return *defaults;
}

UserDefaults::UserDefaults() : store_(std::make_unique<Store>()) {}
UserDefaults::~UserDefaults() = default;

// Callers must hold mutex_. The path is recomputed on every call because the home directory can
// change between calls.
UserDefaults::Store& UserDefaults::storeLocked() const {
    auto path = currentPath();
    if (store_->path != path) store_->load(std::move(path));
    return *store_;
}

std::filesystem::path UserDefaults::filePath() const {
    return currentPath();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return storeLocked().value(key).boolValue();
}

long long UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return storeLocked().value(key).longLongValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return storeLocked().value(key).doubleValue();
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    Value v = storeLocked().value(key);
    if (v.isString()) return v.string();
    // A boolean reads as "1" or "0", and a number as Value formats it.
    if (v.isNumber() || v.isBool()) return v.stringValue();
    return std::nullopt;
}

bool UserDefaults::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    Value v = storeLocked().value(key);
    // A stored JSON null counts as absent.
    return v.exists() && !v.isNull();
}

void UserDefaults::put(std::string_view key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    auto& store = storeLocked();
    store.values[std::string(key)] = value;
    store.save();
}

void UserDefaults::setBool(bool value, std::string_view key) {
    put(key, value);
}
void UserDefaults::setInteger(long long value, std::string_view key) {
    put(key, value);
}
void UserDefaults::setDouble(double value, std::string_view key) {
    put(key, value);
}
void UserDefaults::setString(std::string_view value, std::string_view key) {
    put(key, std::string(value));
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto& store = storeLocked();
    // Removing a missing key writes nothing, so lastWriteOk keeps its earlier value.
    if (store.values.erase(std::string(key)) == 0) return;
    store.save();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return storeLocked().lastWriteOk;
}

}  // namespace foundation
