/*
 * Turns a local file into a content-addressed object key and public URL and uploads its bytes to
 * one of two buckets held in the Storage bundle built at construction. urlForLocalPath and upload
 * derive the key the same way, MD5 hex of the bytes plus the path's extension, so the URL known
 * before an upload matches the one reported after it. Each upload re-points the service at the
 * region host before handing its callbacks to the storage client.
 */
#include "media/ZorResourceUploader.h"

#include <filesystem>

#include "media/ZorStorage.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Settings.h"

namespace {

// Local validation failures carry code -2, distinct from storage errors.
foundation::Error localError(const char* text) {
    return foundation::Error(text, -2);
}

// "<md5>.<extension>", or the bare digest when the path has no extension.
std::string objectKey(const std::string& md5, const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // size() > 1 drops a lone dot: "a.png" gives "<md5>.png", while "a." and "a" both give
    // "<md5>".
    return extension.size() > 1 ? md5 + extension : md5;
}

std::string publicUrl(ZorResourceType type, const std::string& key) {
    // Pictures use the image_host setting; audio and video use video_host.
    const std::string host = foundation::Settings::shared().string(
        type == kZorResourceImage ? "image_host" : "video_host", "");
    return "http://" + host + "/" + key;
}

}  // namespace

void ZorResourceUploaderCanceler::cancel() {
    if (ossData_) ossData_->cancel();
}

struct ZorResourceUploader::Storage {
    std::shared_ptr<kits::StorageService> ossService;
    std::shared_ptr<kits::StorageBucket> ossBucketImage;
    std::shared_ptr<kits::StorageBucket> ossBucketVideo;
};

ZorResourceUploader& ZorResourceUploader::sharedInstance() {
    static ZorResourceUploader* instance = new ZorResourceUploader();
    return *instance;
}

ZorResourceUploader::ZorResourceUploader() {
    initAli();
}

void ZorResourceUploader::initAli() {
    storage_ = std::make_shared<Storage>(Storage{ZorStorage::service(),
                                                 ZorStorage::publicBucket("oss-zorvel-story"),
                                                 ZorStorage::publicBucket("oss-zorvel-video")});
}

std::shared_ptr<kits::StorageService> ZorResourceUploader::ossService() const {
    return storage_->ossService;
}
std::shared_ptr<kits::StorageBucket> ZorResourceUploader::ossBucketImage() const {
    return storage_->ossBucketImage;
}
std::shared_ptr<kits::StorageBucket> ZorResourceUploader::ossBucketVideo() const {
    return storage_->ossBucketVideo;
}

std::optional<std::string> ZorResourceUploader::urlForLocalPath(const std::string& path,
                                                                ZorResourceType type) {
    // Rejects an empty path or unknown type before any file is read.
    if (path.empty() || !isZorResourceType(type)) return std::nullopt;
    auto md5 = crypto::md5HexOfFile(path);
    if (!md5 || !foundation::FileManager::fileExists(path)) return std::nullopt;
    return publicUrl(type, objectKey(*md5, path));
}

std::shared_ptr<ZorResourceUploaderCanceler> ZorResourceUploader::upload(
    const std::string& path, ZorResourceType type,
    std::function<void(std::string url, std::string path)> success,
    std::function<void(const foundation::Error&)> failure,
    std::function<void(std::string path, float fraction)> progressCallback) {
    auto data = path.empty() ? std::nullopt : foundation::FileManager::readFile(path);
    if (!data) {
        if (failure) failure(localError("文件不存在"));
        return nullptr;
    }
    if (!isZorResourceType(type)) {
        if (failure) failure(localError("资源类型错误"));
        return nullptr;
    }
    // Hashes the bytes already in memory, giving the same key urlForLocalPath derives by hashing
    // the file.
    const std::string key = objectKey(crypto::md5Hex(*data), path);
    // Type is already validated, so every non-picture type here is audio or video.
    auto bucket = type == kZorResourceImage ? storage_->ossBucketImage : storage_->ossBucketVideo;
    // Runs on every upload so a changed region setting applies without rebuilding the buckets.
    ZorStorage::useRegionHost(*storage_->ossService, *bucket);
    const std::string url = publicUrl(type, key);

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
            // total > 0 avoids dividing by zero; e.g. 512 of 2048 bytes reports 0.25.
            if (progressCallback && total > 0)
                progressCallback(path, static_cast<float>(sent) / static_cast<float>(total));
        });
    // The canceler keeps the storage object alive so cancel can reach the running upload.
    return std::make_shared<ZorResourceUploaderCanceler>(object);
}
