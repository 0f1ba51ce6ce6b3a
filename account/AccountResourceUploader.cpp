/*
 * Uploads avatar bytes to one public storage bucket and reports the URL they are served under. A
 * single process-wide uploader creates the storage service and bucket once in its constructor.
 * Each upload points them at the region host, writes the bytes under the caller's key and, on
 * completion, calls failure with the converted storage error or success with a URL built from the
 * "avatar_host" setting.
 */
#include "account/AccountResourceUploader.h"

#include "media/ZorStorage.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Settings.h"

struct AccountResourceUploader::Storage {
    std::shared_ptr<kits::StorageService> ossService;
    std::shared_ptr<kits::StorageBucket> ossBucket;
};

AccountResourceUploader& AccountResourceUploader::sharedInstance() {
    // The instance is never deleted, so no destructor runs at exit.
    static AccountResourceUploader* instance = new AccountResourceUploader();
    return *instance;
}

AccountResourceUploader::AccountResourceUploader()
    : storage_(std::make_shared<Storage>(
          Storage{ZorStorage::service(), ZorStorage::publicBucket("oss-zorvel-avatar")})) {}

void AccountResourceUploader::upload(std::string data, std::string key,
                                     std::function<void(std::string url)> success,
                                     std::function<void(const foundation::Error&)> failure) {
    ZorStorage::useRegionHost(*storage_->ossService, *storage_->ossBucket);
    auto object = storage_->ossService->object(storage_->ossBucket, key);
    object->setData(std::move(data), "application/octet-stream");
    // The completion runs after upload has returned, so it captures its own copies of the key and
    // both callbacks.
    object->upload([key, success, failure](bool ok, const std::optional<foundation::Error>& error) {
        if (!ok) {
            if (failure) failure(ZorStorage::errorOf(error));
            return;
        }
        // The time is taken when the upload ends: each upload gets its own URL.
        const std::string host = foundation::Settings::shared().string("avatar_host", "");
        if (success)
            success("http://" + host + "/" + key +
                    "?t=" + std::to_string(foundation::nowMilliseconds()));
    });
}
