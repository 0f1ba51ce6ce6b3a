#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/ZorResouceOperateCanceler.h"
#include "media/ZorResource.h"
#include "platform/foundation/Error.h"

namespace kits {
class StorageObject;
class StorageService;
class StorageBucket;
}  // namespace kits

// Cancels one upload; after cancel() the upload reports nothing.
class ZorResourceUploaderCanceler : public ZorResouceOperateCanceler {
  public:
    explicit ZorResourceUploaderCanceler(std::shared_ptr<kits::StorageObject> ossData)
        : ossData_(std::move(ossData)) {}
    const std::shared_ptr<kits::StorageObject>& ossData() const { return ossData_; }
    void cancel() override;

  private:
    std::shared_ptr<kits::StorageObject> ossData_;
};

// Puts local media on the object storage under a name derived from the
// content (MD5 of the bytes plus the path's extension), so a file's public
// URL is known before it is uploaded and the same content always gets the
// same URL. Pictures go to the image bucket, voice and video to the video
// bucket; both are served from their own host.
class ZorResourceUploader {
  public:
    static ZorResourceUploader& sharedInstance();

    // The URL a successful upload of the file will report; none for an empty
    // path, a missing file or a type other than 1 to 3. Reads the whole file.
    std::optional<std::string> urlForLocalPath(const std::string& path, ZorResourceType type);

    // Uploads a local file. "文件不存在" or "资源类型错误" (code -2) at once,
    // with no handle; otherwise success(URL, path) or failure(error), and
    // progress(path, fraction), from the storage client's thread.
    std::shared_ptr<ZorResourceUploaderCanceler> upload(
        const std::string& path, ZorResourceType type,
        std::function<void(std::string url, std::string path)> success,
        std::function<void(const foundation::Error&)> failure,
        std::function<void(std::string path, float fraction)> progressCallback);

    std::shared_ptr<kits::StorageService> ossService() const;
    std::shared_ptr<kits::StorageBucket> ossBucketImage() const;
    std::shared_ptr<kits::StorageBucket> ossBucketVideo() const;

  private:
    ZorResourceUploader();
    void initAli();
    struct Storage;
    std::shared_ptr<Storage> storage_;
};
