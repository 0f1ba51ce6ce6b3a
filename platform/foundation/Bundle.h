#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A named image of the bundle: its size in points and its artwork file, when
// there is one yet (without one it is drawn as a plain placeholder).
struct BundleImage {
    std::string name;
    double width = 0;
    double height = 0;
    std::optional<std::filesystem::path> file;
    bool listed = false;  // the size is the image's own entry, not the default
};

// The app's resources. They are found in $ZORVEL_RESOURCES when set, else in
// "resources" next to the binary or up to four folders above it (the build
// tree links it there), else in the source tree. Parsed files are kept.
class Bundle {
  public:
    static Bundle& main();

    std::filesystem::path resourcePath() const;
    // resources/<name>.<type>, when it exists.
    std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                         std::string_view type) const;

    // Listed in images.json or with artwork in images/ (an SVG source first, then
    // "@2x.png", ".png", ".jpg"; a name ending in ".png" or ".jpg" is also looked up
    // without it); none otherwise.
    std::optional<BundleImage> imageNamed(std::string_view name) const;
    // Whether a name may have artwork: a plain file name, or one inside a
    // resource bundle folder ("Picker.bundle/icon"); never a path that leaves
    // the images folder.
    static bool isImageName(std::string_view name);
    // The listed size, or the default size for a name that is not listed.
    BundleImage imageInfo(std::string_view name) const;

    // The text of key in strings/<table>.json; the key itself when missing.
    std::string localizedString(std::string_view key, std::string_view table) const;

    // A JSON property list resource, <name>.json ("zorvel" holds "enterprise").
    std::shared_ptr<const nlohmann::json> propertyList(std::string_view name) const;
    // bundle.json with "CFBundleShortVersionString" from the build's version.
    std::optional<std::string> infoString(std::string_view key) const;
    std::string shortVersionString() const;  // "CFBundleShortVersionString"
    std::string buildNumber() const;         // "CFBundleVersion"
    std::string bundleIdentifier() const;    // "CFBundleIdentifier"
    bool isEnterprise() const;               // "enterprise" of "zorvel"; false when missing

    Bundle() = default;
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

  private:
    std::shared_ptr<const nlohmann::json> jsonFile(const std::filesystem::path& path) const;

    mutable std::mutex mutex_;
    mutable std::map<std::filesystem::path, std::shared_ptr<const nlohmann::json>> cache_;
};

}  // namespace foundation
