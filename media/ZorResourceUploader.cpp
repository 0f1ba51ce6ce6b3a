#include "media/ZorResourceUploader.h"

#include <filesystem>

#include "media/ZorStorage.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Settings.h"

namespace {

foundation::Error localError(const char* text) {
    return foundation::Error(text, -2);
}

class UploaderCanceler : public ZorResouceOperateCanceler {
  public:
    explicit UploaderCanceler(std::shared_ptr<kits::StorageObject> ossData)
        : ossData_(std::move(ossData)) {}
    void cancel() override {
        if (ossData_) ossData_->cancel();
    }

  private:
    std::shared_ptr<kits::StorageObject> ossData_;
};

}  // namespace

struct ZorResourceUploader::Storage {
    std::shared_ptr<kits::StorageService> ossService;
    std::shared_ptr<kits::StorageBucket> ossBucketImage;
    std::shared_ptr<kits::StorageBucket> ossBucketVideo;
};

ZorResourceUploader& ZorResourceUploader::sharedInstance() {
    static ZorResourceUploader* instance = new ZorResourceUploader();
    return *instance;
}

ZorResourceUploader::ZorResourceUploader()
    : storage_(std::make_shared<Storage>(Storage{ZorStorage::service(),
                                                 ZorStorage::publicBucket("oss-zorvel-story"),
                                                 ZorStorage::publicBucket("oss-zorvel-video")})) {}

std::shared_ptr<ZorResouceOperateCanceler> ZorResourceUploader::upload(
    const std::string& path, ZorResourceType type,
    std::function<void(std::string url, std::string path)> success,
    std::function<void(const foundation::Error&)> failure,
    std::function<void(std::string path, float fraction)> progressCallback) {
    auto data = path.empty() ? std::nullopt : foundation::FileManager::readFile(path);
    if (!data) {
        if (failure) failure(localError("文件不存在"));
        return nullptr;
    }
    if (type < 1 || type > 3) {
        if (failure) failure(localError("资源类型错误"));
        return nullptr;
    }
    std::string key = crypto::md5Hex(*data);
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() > 1) key += extension;

    auto bucket = type == 1 ? storage_->ossBucketImage : storage_->ossBucketVideo;
    ZorStorage::useRegionHost(*storage_->ossService, *bucket);
    const std::string host =
        foundation::Settings::shared().string(type == 1 ? "image_host" : "video_host", "");
    const std::string url = "http://" + host + "/" + key;

    auto object = storage_->ossService->object(bucket, key);
    object->setData(std::move(*data), "application/octet-stream");
    object->upload(
        [url, path, success, failure](bool ok, const std::optional<foundation::Error>& error) {
            if (ok) {
                if (success) success(url, path);
            } else if (failure) {
                failure(ZorStorage::errorOf(error));
            }
        },
        [path, progressCallback](std::int64_t sent, std::int64_t total) {
            if (progressCallback && total > 0)
                progressCallback(path, static_cast<float>(sent) / static_cast<float>(total));
        });
    return std::make_shared<UploaderCanceler>(object);
}
