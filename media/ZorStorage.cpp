/*
 * Supplies the signing callback, public-read bucket handles, region host and error fallback that
 * ZorResourceUploader uses for every request to the storage service; the key pair and hosts come
 * from settings.
 */
#include "media/ZorStorage.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/Settings.h"

namespace ZorStorage {

namespace {

std::string sign(const std::string& method, const std::string& contentMd5,
                 const std::string& contentType, const std::string& date,
                 const std::string& canonicalHeaders, const std::string& canonicalResource) {
    const auto& settings = foundation::Settings::shared();
    // Fields are joined with newlines; canonical headers and resource are concatenated with no
    // newline inserted between them.
    const std::string toSign = method + "\n" + contentMd5 + "\n" + contentType + "\n" + date +
                               "\n" + canonicalHeaders + canonicalResource;
    const std::string signature = crypto::base64Encode(
        crypto::hmacSha1(settings.string("storage_access_key_secret", ""), toSign));
    // Settings are read on each signing, so a changed key pair applies to the next request.
    return "OSS " + settings.string("storage_access_key_id", "") + ":" + signature;
}

}  // namespace

std::shared_ptr<kits::StorageService> service() {
    auto service = kits::StorageService::sharedInstance();
    // Signer mode makes the service call sign for every request instead of holding credentials
    // itself.
    service->setAuthenticationType(kits::StorageAuthType::Signer);
    service->setSigner(sign);
    return service;
}

std::shared_ptr<kits::StorageBucket> publicBucket(const std::string& name) {
    auto bucket = service()->bucket(name);
    bucket->setAccessControl(kits::StorageAccessControl::PublicRead);
    return bucket;
}

void useRegionHost(kits::StorageService& service, kits::StorageBucket& bucket) {
    const std::string region = foundation::Settings::shared().string("storage_region_host", "");
    // Both the service default and the bucket are set, so requests built from either use the
    // region host.
    service.setDefaultBucketHost(region);
    bucket.setHost(region);
}

foundation::Error errorOf(const std::optional<foundation::Error>& error) {
    return error.value_or(foundation::Error("上传失败", -1));
}

}  // namespace ZorStorage
