#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"

namespace kits {

// Authorises one request: receives the method, content MD5, content type, date,
// canonicalised storage headers ("x-oss-…:value\n" each, sorted) and the
// canonicalised resource ("/bucket/key"), and returns the value of the
// Authorization header. Called on the thread that starts the upload.
using StorageSigner = std::function<std::string(
    const std::string& method, const std::string& contentMd5, const std::string& contentType,
    const std::string& date, const std::string& canonicalHeaders,
    const std::string& canonicalResource)>;

enum class StorageAuthType : int {
    FederationToken = 0,  // temporary credentials: not supported, uploads fail
    Signer = 1,           // every request goes through the signing callback
};

enum class StorageAccessControl : int {
    Private = 0,
    PublicRead = 1,  // objects can be read without a signature
    PublicReadWrite = 2,
};

inline constexpr char kStorageClientErrorDomain[] = "StorageClientError";
inline constexpr char kStorageServerErrorDomain[] = "StorageServerError";

// Codes of kStorageClientErrorDomain (the server domain carries the HTTP status).
enum StorageClientErrorCode : long {
    kStorageErrorNoData = 1,          // nothing to upload, or the file could not be read
    kStorageErrorNotAuthorised = 2,   // no signing callback for the authentication type
    kStorageErrorAlreadyStarted = 3,  // an object handle uploads once
};

// A bucket on the service. Objects are written with the bucket's access
// control when one is set.
class StorageBucket {
  public:
    explicit StorageBucket(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setAccessControl(StorageAccessControl acl);
    std::optional<StorageAccessControl> accessControl() const;
    // "host", "host:port" or with a scheme ("http://host"); empty: the service's default.
    void setHost(std::string host);
    std::string host() const;

  private:
    const std::string name_;
    mutable std::mutex mutex_;
    std::optional<StorageAccessControl> acl_;
    std::string host_;
};

class StorageService;

// One upload of one object. Completion and progress arrive on the storage
// client's own thread, never the main one. After cancel() neither is called.
class StorageObject {
  public:
    using Completion = std::function<void(bool success, const std::optional<foundation::Error>&)>;
    // Bytes sent and bytes to send.
    using Progress = std::function<void(std::int64_t sent, std::int64_t total)>;

    const std::shared_ptr<StorageBucket>& bucket() const { return bucket_; }
    const std::string& key() const { return key_; }

    void setData(std::string bytes, std::string contentType);
    // The file is read when the upload starts.
    void setFile(std::filesystem::path path, std::string contentType);

    // Signs (on this thread) and starts the transfer. Either callback may be empty.
    void upload(Completion completion, Progress progress = nullptr);
    void cancel();
    bool isCancelled() const;

    StorageObject(std::shared_ptr<StorageService> service, std::shared_ptr<StorageBucket> bucket,
                  std::string key);
    ~StorageObject();

  private:
    struct Transfer;

    std::shared_ptr<StorageService> service_;
    std::shared_ptr<StorageBucket> bucket_;
    std::string key_;
    mutable std::mutex mutex_;
    std::optional<std::string> data_;
    std::optional<std::filesystem::path> file_;
    std::string contentType_;
    bool cancelled_ = false;
    std::shared_ptr<Transfer> transfer_;
};

// The storage client: an endpoint, an authentication and bucket handles.
// Transfers are HTTP PUTs to <scheme>://<host>/<bucket>/<key>.
class StorageService : public std::enable_shared_from_this<StorageService> {
  public:
    static std::shared_ptr<StorageService> sharedInstance();
    static std::shared_ptr<StorageService> create();

    void setDefaultBucketHost(std::string host);
    std::string defaultBucketHost() const;
    void setAuthenticationType(StorageAuthType type);
    StorageAuthType authenticationType() const;
    void setSigner(StorageSigner signer);
    // Seconds without progress before a transfer fails.
    void setTimeout(double seconds);

    // The same handle for the same name.
    std::shared_ptr<StorageBucket> bucket(const std::string& name);
    std::shared_ptr<StorageObject> object(std::shared_ptr<StorageBucket> bucket, std::string key);

    // The storage client's own thread, where completions and progress run.
    static foundation::DispatchQueue& callbackQueue();

  private:
    StorageService() = default;
    friend class StorageObject;

    struct Config {
        std::string defaultHost;
        StorageAuthType authType = StorageAuthType::Signer;
        StorageSigner signer;
        double timeout = 60;
    };
    Config config() const;

    mutable std::mutex mutex_;
    Config config_;
    std::map<std::string, std::shared_ptr<StorageBucket>> buckets_;
};

}  // namespace kits
