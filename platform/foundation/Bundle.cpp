/*
 * Finds the resources directory and answers lookups from it: named files, image sizes and files,
 * localized strings, and keys from bundle.json and zorvel.json. The ZORVEL_RESOURCES variable is
 * read on every call. Without it, a directory located once is used: the first of the executable's
 * own directory and its parents that holds resources/settings.json, then ZORVEL_SOURCE_DIR, then a
 * build-time path or the working directory. Each JSON file is parsed at most once and cached under
 * a mutex, failures included, so a file that appears later is not picked up.
 */
#include "platform/foundation/Bundle.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

#ifndef ZORVEL_VERSION
// This is what infoString returns for the short version key when the build defines no version.
#define ZORVEL_VERSION "0.0.0"
#endif

namespace foundation {

namespace fs = std::filesystem;

namespace {

// This size in points is used when images.json gives none for an image.
constexpr double kDefaultImageSide = 24;

bool holdsResources(const fs::path& dir) {
    return FileManager::fileExists(dir / "settings.json");
}

fs::path locateResources() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        // The search checks at most five directories and stops at the root. For example, for
        // /opt/app/bin/zorvel it checks /opt/app/bin/resources, /opt/app/resources, /opt/resources
        // and /resources, then stops.
        for (int level = 0; level < 5 && !dir.empty(); ++level) {
            if (holdsResources(dir / "resources")) return dir / "resources";
            if (dir == dir.root_path()) break;
            dir = dir.parent_path();
        }
    }
    if (const char* source = std::getenv("ZORVEL_SOURCE_DIR"); source && *source) {
        if (holdsResources(fs::path(source) / "resources")) return fs::path(source) / "resources";
    }
#ifdef ZORVEL_SOURCE_RESOURCES
    return ZORVEL_SOURCE_RESOURCES;
#else
    // If the working directory cannot be read, the error leaves an empty path, and the result is
    // the relative "resources".
    return fs::current_path(ec) / "resources";
#endif
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle* bundle = new Bundle();  // used until the process ends
    return *bundle;
}

fs::path Bundle::resourcePath() const {
    // Because the variable is read before the cached location, setting it later still takes
    // effect.
    if (const char* dir = std::getenv("ZORVEL_RESOURCES"); dir && *dir) return dir;
    static const fs::path located = locateResources();
    return located;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name,
                                                std::string_view type) const {
    // Only top-level files of the resources directory are reachable. The type is appended after a
    // dot, so ("settings", "json") gives settings.json.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    std::string file(name);
    if (!type.empty()) file += "." + std::string(type);
    fs::path path = resourcePath() / file;
    if (!FileManager::fileExists(path)) return std::nullopt;
    return path;
}

std::shared_ptr<const nlohmann::json> Bundle::jsonFile(const fs::path& path) const {
    std::lock_guard lock(mutex_);
    // A cached null means the file was missing or unparsable, and it is returned without being
    // read again.
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    std::shared_ptr<const nlohmann::json> parsed;
    if (auto text = FileManager::readFile(path)) {
        // With exceptions turned off, bad JSON comes back as a discarded value instead of
        // throwing.
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (!doc.is_discarded()) parsed = std::make_shared<const nlohmann::json>(std::move(doc));
    }
    cache_[path] = parsed;
    return parsed;
}

std::optional<BundleImage> Bundle::imageNamed(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    BundleImage image = imageInfo(name);
    auto images = jsonFile(resourcePath() / "images.json");
    const bool listed = images && Value(*images)["images"][name].isObject();
    // An image counts when it has its own entry in images.json or a file on disk. A size taken
    // only from the default is not enough.
    if (!listed && !image.file) return std::nullopt;
    return image;
}

// Two forms are accepted: a plain name, or one folder ending in ".bundle" followed by a plain
// name. Empty parts, ".", "..", backslashes and a second slash are all rejected.
bool Bundle::isImageName(std::string_view name) {
    auto plain = [](std::string_view part) {
        return !part.empty() && part != "." && part != ".." &&
               part.find('\\') == std::string_view::npos;
    };
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) return plain(name);
    const auto folder = name.substr(0, slash), file = name.substr(slash + 1);
    return plain(folder) && folder.ends_with(".bundle") && plain(file) &&
           file.find('/') == std::string_view::npos;
}

BundleImage Bundle::imageInfo(std::string_view name) const {
    BundleImage image{std::string(name), kDefaultImageSide, kDefaultImageSide, std::nullopt};
    auto images = jsonFile(resourcePath() / "images.json");
    if (images) {
        // The image's own entry, else the file's default; a damaged one is passed over.
        bool own = true;
        // The image's own entry is tried first, then the default. The listed flag is set only when
        // the image's own entry supplies both numbers.
        for (Value size : {Value(*images)["images"][name], Value(*images)["default"]}) {
            if (size["width"].isNumber() && size["height"].isNumber()) {
                image.width = size["width"].doubleValue();
                image.height = size["height"].doubleValue();
                image.listed = own;
                break;
            }
            own = false;
        }
    }
    // A name that fails these checks still gets its size but never a file, so lookups stay inside
    // the images directory.
    if (!isImageName(name)) return image;
    // The vector source first (drawn at any scale), then artwork drawn for two pixels
    // per point. A name written with its file type ("arrowback.png") finds the
    // artwork of the bare name too.
    std::vector<std::string> stems{std::string(name)};
    for (std::string_view type : {".png", ".jpg"})
        if (name.size() > type.size() && name.ends_with(type))
            stems.emplace_back(name.substr(0, name.size() - type.size()));
    for (const std::string& stem : stems)
        for (const char* variant : {".svg", "@2x.png", ".png", ".jpg"}) {
            fs::path file = resourcePath() / "images" / (stem + variant);
            if (FileManager::fileExists(file)) {
                image.file = file;
                return image;
            }
        }
    return image;
}

std::string Bundle::localizedString(std::string_view key, std::string_view table) const {
    // Every failure here, including a missing table or key, returns the key itself.
    if (table.empty() || table.find('/') != std::string_view::npos) return std::string(key);
    auto strings = jsonFile(resourcePath() / "strings" / (std::string(table) + ".json"));
    if (!strings) return std::string(key);
    auto text = Value(*strings)[key].string();
    return text ? *text : std::string(key);
}

std::shared_ptr<const nlohmann::json> Bundle::propertyList(std::string_view name) const {
    auto path = pathForResource(name, "json");
    return path ? jsonFile(*path) : nullptr;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
    // The short version comes from the build and never from bundle.json.
    if (key == "CFBundleShortVersionString") return std::string(ZORVEL_VERSION);
    auto info = propertyList("bundle");
    if (!info) return std::nullopt;
    Value v = Value(*info)[key];
    // Numbers are accepted as well as strings. Other kinds of value, and missing keys, give none.
    if (!v.isString() && !v.isNumber()) return std::nullopt;
    return v.stringValue();
}

std::string Bundle::shortVersionString() const {
    return infoString("CFBundleShortVersionString").value_or("");
}

std::string Bundle::buildNumber() const {
    return infoString("CFBundleVersion").value_or("");
}

std::string Bundle::bundleIdentifier() const {
    return infoString("CFBundleIdentifier").value_or("");
}

bool Bundle::isEnterprise() const {
    auto list = propertyList("zorvel");
    // A missing zorvel.json or a missing key gives false.
    return list && Value(*list)["enterprise"].boolValue();
}

}  // namespace foundation
