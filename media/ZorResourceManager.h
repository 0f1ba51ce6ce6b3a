#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/ZorResouceOperateCanceler.h"
#include "media/ZorResource.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

// The media registry: which public URL each local media file has (or will
// have once uploaded), where the file lies, its kind and whether it is on the
// object storage already. Lets the app show a local file instead of fetching
// its URL and upload a registered file at most once. Archived whole to
// Documents/Data/ZorCache.data after every change.
//
// Used from the main thread; upload completions mark and save from the
// storage client's thread, so the records are guarded by a lock (never held
// while a callback runs).
class ZorResourceManager {
  public:
    using Resources = std::map<std::string, std::shared_ptr<ZorResource>>;
    using Failure = std::function<void(const foundation::Error&)>;

    static ZorResourceManager& sharedInstance();

    // Replaces the records by the archive's (none: empty), then checkCacheResource.
    void recovery();
    // Drops the entries whose path is empty or whose file is gone, saving when
    // something was dropped. The cache cleaner calls it after deleting files.
    void checkCacheResource();
    // Writes the archive; a failed write leaves the records in memory as they are.
    void save();

    // Registers a local file under the URL its upload will have (replacing an
    // older record of that URL) and returns the URL; none, registering
    // nothing, for a missing file or a type other than 1 to 3.
    std::optional<std::string> addResource(const std::string& path, ZorResourceType type);

    // Uploads the file registered under the URL. A URL the registry does not
    // know, or one already on the storage, succeeds at once on the calling
    // thread and returns no handle. Otherwise callbacks come from the
    // storage client's thread; success marks the record uploaded first.
    std::shared_ptr<ZorResouceOperateCanceler> uploadResource(
        const std::string& url, std::function<void()> success, Failure failure,
        std::function<void(float)> progressCallback);
    // Uploads each URL; after all of them completed, failure(the first error
    // that arrived) or success(). An empty list succeeds at once.
    std::shared_ptr<ZorResouceUploadsCanceler> uploadResources(const std::vector<std::string>& urls,
                                                               std::function<void()> success,
                                                               Failure failure);

    // The local file of a URL: the registered file when it exists (success on
    // a later turn of the main queue, no handle), otherwise downloaded into
    // the media cache and registered as on the storage. "参数为空" (-1) at
    // once for an empty URL. Callbacks on the main queue.
    std::shared_ptr<ZorResouceOperateCanceler> resource(const std::string& url,
                                                        ZorResourceType type,
                                                        std::function<void(std::string)> success,
                                                        Failure failure);
    // resource() for a picture, decoded; success(none) when the file is no image.
    void imageFromUrl(const std::string& url, std::function<void(gfx::ImagePtr)> success,
                      Failure failure);

    // The registered path (whether or not the file is still there).
    std::optional<std::string> getLocalPathFromUrl(const std::optional<std::string>& url) const;
    // The records as they are now.
    Resources getZorResources() const;
    // The record of a URL, if registered.
    std::shared_ptr<ZorResource> resourceForUrl(const std::string& url) const;
    // Deletes the registered file and forgets the URL.
    void deleteResouce(const std::string& url);

    // A new unique path in the media cache ("serverRes/" or "localRes/");
    // pictures without an extension get "jpg". None for an unknown type.
    std::optional<std::string> sanboxPath(ZorResourceType type, bool serverResource,
                                          const std::optional<std::string>& extension) const;
    // Copies the file to a new path of sanboxPath; none when the copy failed.
    std::optional<std::string> copyFileToSanbox(const std::string& path, ZorResourceType type,
                                                bool serverResource) const;

    // Compresses the media before an upload, registers the result
    // and reports its URL (none when it could not be registered) and path on
    // the main queue; compression failures are handed on there too.
    using CompressSuccess = std::function<void(std::optional<std::string> url, std::string path)>;
    void compressResourceWithPath(const std::string& path, ZorResourceType type,
                                  CompressSuccess success, Failure failure);
    // Pictures are compressed from the data; other media go through a
    // temporary file, deleted before the report.
    void compressResourceWithData(std::string data, ZorResourceType type, CompressSuccess success,
                                  Failure failure);

  private:
    ZorResourceManager();
    void saveLocked() const;

    mutable std::mutex mutex_;
    Resources zorResources_;
};
