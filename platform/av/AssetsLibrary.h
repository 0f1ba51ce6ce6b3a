#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace av {

// The device's photo library: one folder, `Library/Photos/` of the app's
// home (or the folder of the setting "pictures_dir" when it is set). The
// folder itself is the saved-photos album; each folder directly inside it is
// one more album, named by the folder. PNG and JPEG files are photos; MP4,
// MOV and M4V files that hold a video track are videos. Hidden files are not
// assets.
//
// Threads: the objects are main-thread objects; enumerations and writes do
// their work off the main thread and answer on the main queue.

inline constexpr const char* kAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* kAssetTypeVideo = "ALAssetTypeVideo";

// The library's file kinds by name alone (the extension, any case).
bool isPhotoFile(const std::filesystem::path& path);
bool isVideoFile(const std::filesystem::path& path);

// Posted on the main queue when the library's folders change (also after the
// library's own writes). User info: the group URLs (std::vector<std::string>)
// under the three keys; a key is left out when no album of its kind changed.
inline constexpr const char* kAssetsLibraryChangedNotification =
    "ALAssetsLibraryChangedNotification";
inline constexpr const char* kAssetLibraryUpdatedAssetGroupsKey =
    "ALAssetLibraryUpdatedAssetGroupsKey";
inline constexpr const char* kAssetLibraryInsertedAssetGroupsKey =
    "ALAssetLibraryInsertedAssetGroupsKey";
inline constexpr const char* kAssetLibraryDeletedAssetGroupsKey =
    "ALAssetLibraryDeletedAssetGroupsKey";

// The platform's error codes.
inline constexpr long kAssetsLibraryWriteFailedError = -3300;
inline constexpr long kAssetsLibraryWriteIncompatibleDataError = -3303;
inline constexpr long kAssetsLibraryAccessUserDeniedError = -3311;

enum class AssetsFilter { AllAssets = 0, AllPhotos = 1, AllVideos = 2 };

// One photo or video file. Immutable once made.
class LibraryAsset {
  public:
    // Thumbnails are squares of this many pixels, meant for scale 2.
    static constexpr int kThumbnailPixels = 186;

    const std::filesystem::path& path() const { return path_; }
    // From the library folder, "a.jpg" or "Trip/b.mp4".
    const std::string& relativePath() const { return relativePath_; }
    const std::string& type() const { return type_; }
    bool isVideo() const { return type_ == kAssetTypeVideo; }
    // Seconds; 0 for a photo.
    double duration() const { return duration_; }
    // Seconds since 1970 of the file's last change.
    double modificationDate() const { return modificationDate_; }
    // Stable across runs and library objects: made from the relative path.
    const std::string& persistentId() const { return persistentId_; }
    // "assets-library://asset/asset.JPG?id=<persistent id>&ext=JPG".
    std::string url() const;
    // The square centre crop, made while the asset was enumerated; none when
    // the file yields no picture.
    const gfx::ImagePtr& thumbnail() const { return thumbnail_; }

    LibraryAsset(std::filesystem::path path, std::string relativePath, std::string type,
                 double duration, double modificationDate, gfx::ImagePtr thumbnail);

  private:
    std::filesystem::path path_;
    std::string relativePath_;
    std::string type_;
    double duration_ = 0;
    double modificationDate_ = 0;
    std::string persistentId_;
    gfx::ImagePtr thumbnail_;
};

using LibraryAssetPtr = std::shared_ptr<const LibraryAsset>;

// An album: the saved photos or one folder.
class AssetsGroup : public std::enable_shared_from_this<AssetsGroup> {
  public:
    static constexpr int kTypeAlbum = 2;
    static constexpr int kTypeSavedPhotos = 16;
    static constexpr int kTypeAll = -1;

    // "Camera Roll" for the saved photos, else the folder's name.
    const std::string& name() const { return name_; }
    int type() const { return type_; }
    const std::string& persistentId() const { return persistentId_; }
    // "assets-library://group/?id=<persistent id>".
    std::string url() const;
    const std::filesystem::path& directory() const { return directory_; }

    AssetsFilter assetsFilter() const { return filter_; }
    void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
    // Under the filter, as of the last enumeration of the library or album.
    long numberOfAssets() const;
    // The newest asset's thumbnail under the filter; none when there is none.
    gfx::ImagePtr posterImage() const;

    // Reads the folder anew off the main thread, making the thumbnails, and
    // answers on the main queue with the assets under the filter, newest
    // first when asked, else oldest first. Fails only when the folder cannot
    // be read (an empty list).
    void enumerateAssets(bool newestFirst, std::function<void(std::vector<LibraryAssetPtr>)> done);

    // The group's assets of every kind, oldest first, as last read (after
    // the library's enumeration only the posters have thumbnails).
    const std::vector<LibraryAssetPtr>& allAssets() const { return assets_; }

    AssetsGroup(std::string name, int type, std::filesystem::path directory,
                std::string relativePath);
    // What an enumeration read, oldest first (main thread).
    void setContents(std::vector<LibraryAssetPtr> assets) { assets_ = std::move(assets); }

  private:
    std::string name_;
    int type_ = kTypeAlbum;
    std::filesystem::path directory_;
    std::string persistentId_;
    AssetsFilter filter_ = AssetsFilter::AllAssets;
    std::vector<LibraryAssetPtr> assets_;
};

using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

class AssetsLibrary {
  public:
    // Starts watching the library's folders (creating the library when
    // missing); an enumeration after the library moved (a new home) watches
    // the new place.
    AssetsLibrary();
    ~AssetsLibrary();
    AssetsLibrary(const AssetsLibrary&) = delete;
    AssetsLibrary& operator=(const AssetsLibrary&) = delete;

    static std::filesystem::path directory();
    // The text and code of a refused enumeration.
    static foundation::Error accessDeniedError();

    // The albums: the saved photos first, then the folders by name, each
    // with its contents read and its posters made. Answers on the main queue;
    // fails with accessDeniedError() when the setting "photo_library_access"
    // is "denied" or the folder cannot be read.
    void enumerateGroups(std::function<void(std::vector<AssetsGroupPtr>)> done,
                         std::function<void(const foundation::Error&)> failure);

    // Whether `av::Asset` opens the file with a video track.
    static bool videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path);
    // Copies a compatible video into the saved-photos album under a new name;
    // answers on the main queue with the new asset's URL or the error.
    static void writeVideoAtPathToSavedPhotosAlbum(
        const std::string& path, std::function<void(std::optional<std::string> assetUrl,
                                                    std::optional<foundation::Error> error)>
                                     completion);
    // Writes encoded picture bytes (JPEG or PNG, by `extension`) into the
    // saved-photos album, atomically; the same answer as for a video.
    static void writeImageDataToSavedPhotosAlbum(
        std::vector<std::uint8_t> data, std::string extension,
        std::function<void(std::optional<std::string> assetUrl,
                           std::optional<foundation::Error> error)>
            completion);

  private:
    class Watcher;
    void watchDirectory();
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace av
