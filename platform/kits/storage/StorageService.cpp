/*
 * Uploads one object to a storage service with a signed HTTP PUT. StorageService holds shared
 * settings and one bucket object per name, each behind a mutex. StorageObject takes its bytes from
 * memory or a file, builds the Date, Content-MD5, optional access and Authorization headers, and
 * sends them through an HttpClient. Progress and completion run on one shared callback queue, and
 * a shared Transfer record lets cancel silence both callbacks and stop the HTTP task. Each object
 * starts at most one upload.
 */
#include "platform/kits/storage/StorageService.h"

#include <atomic>
#include <ctime>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/http/HttpClient.h"

namespace kits {

namespace {

// The return after the switch gives "private" for a value outside the enumeration.
const char* aclText(StorageAccessControl acl) {
    switch (acl) {
        case StorageAccessControl::Private:
            return "private";
        case StorageAccessControl::PublicRead:
            return "public-read";
        case StorageAccessControl::PublicReadWrite:
            return "public-read-write";
    }
    return "private";
}

// RFC 1123, as the Date header wants it.
std::string httpDate(double seconds) {
    // Fractional seconds are dropped and the time is taken as UTC; names come from fixed tables,
    // not the locale. Example: 0.0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

std::string baseUrl(const std::string& host) {
    if (host.starts_with("http://") || host.starts_with("https://")) return host;
    return "http://" + host;
}

// The text of one element of the service's XML error body.
std::string xmlElement(const std::string& body, const std::string& name) {
    std::string open = "<" + name + ">", close = "</" + name + ">";
    // The first occurrence is taken by plain text search, not XML parsing; an opening tag without
    // its closing tag yields empty text.
    auto begin = body.find(open);
    if (begin == std::string::npos) return {};
    begin += open.size();
    auto end = body.find(close, begin);
    return end == std::string::npos ? std::string() : body.substr(begin, end - begin);
}

foundation::Error serverError(const http::Response& response) {
    // Message is preferred, then Code; with neither, a 403 reads "The storage service answered
    // with status 403.".
    std::string text = xmlElement(response.body, "Message");
    if (text.empty()) text = xmlElement(response.body, "Code");
    if (text.empty())
        text = "The storage service answered with status " + std::to_string(response.status) + ".";
    return {text, response.status, kStorageServerErrorDomain, response.status};
}

}  // namespace

// --- StorageBucket

void StorageBucket::setAccessControl(StorageAccessControl acl) {
    std::lock_guard lock(mutex_);
    acl_ = acl;
}

std::optional<StorageAccessControl> StorageBucket::accessControl() const {
    std::lock_guard lock(mutex_);
    return acl_;
}

void StorageBucket::setHost(std::string host) {
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
}

std::string StorageBucket::host() const {
    std::lock_guard lock(mutex_);
    return host_;
}

// --- StorageService

std::shared_ptr<StorageService> StorageService::sharedInstance() {
    // The function-local static is built once, thread-safely, on the first call.
    static const std::shared_ptr<StorageService> shared = create();
    return shared;
}

std::shared_ptr<StorageService> StorageService::create() {
    return std::shared_ptr<StorageService>(new StorageService());
}

foundation::DispatchQueue& StorageService::callbackQueue() {
    // Leaked on purpose: transfers may still report while the process exits.
    static auto* queue = new foundation::DispatchQueue("com.zorvel.storage.callbacks");
    return *queue;
}

void StorageService::setDefaultBucketHost(std::string host) {
    std::lock_guard lock(mutex_);
    config_.defaultHost = std::move(host);
}

std::string StorageService::defaultBucketHost() const {
    std::lock_guard lock(mutex_);
    return config_.defaultHost;
}

void StorageService::setAuthenticationType(StorageAuthType type) {
    std::lock_guard lock(mutex_);
    config_.authType = type;
}

StorageAuthType StorageService::authenticationType() const {
    std::lock_guard lock(mutex_);
    return config_.authType;
}

void StorageService::setSigner(StorageSigner signer) {
    std::lock_guard lock(mutex_);
    config_.signer = std::move(signer);
}

void StorageService::setTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    config_.timeout = seconds;
}

// A copy is returned so an upload works from one consistent configuration without holding the
// lock.
StorageService::Config StorageService::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

std::shared_ptr<StorageBucket> StorageService::bucket(const std::string& name) {
    std::lock_guard lock(mutex_);
    // operator[] inserts an empty pointer for a new name, which is filled here, so every call with
    // one name returns the same bucket.
    auto& bucket = buckets_[name];
    if (!bucket) bucket = std::make_shared<StorageBucket>(name);
    return bucket;
}

std::shared_ptr<StorageObject> StorageService::object(std::shared_ptr<StorageBucket> bucket,
                                                      std::string key) {
    // shared_from_this needs the service to be owned by a shared_ptr, as sharedInstance and create
    // ensure.
    return std::make_shared<StorageObject>(shared_from_this(), std::move(bucket), std::move(key));
}

// --- StorageObject

struct StorageObject::Transfer {
    std::atomic<bool> cancelled{false};
    // The highest byte count reported so far, used to keep progress from going backwards.
    std::atomic<std::int64_t> sent{0};
    std::shared_ptr<http::Task> task;
};

StorageObject::StorageObject(std::shared_ptr<StorageService> service,
                             std::shared_ptr<StorageBucket> bucket, std::string key)
    : service_(std::move(service)), bucket_(std::move(bucket)), key_(std::move(key)) {}

StorageObject::~StorageObject() = default;

void StorageObject::setData(std::string bytes, std::string contentType) {
    std::lock_guard lock(mutex_);
    data_ = std::move(bytes);
    // Data and file exclude each other: setting one clears the other.
    file_.reset();
    contentType_ = std::move(contentType);
}

void StorageObject::setFile(std::filesystem::path path, std::string contentType) {
    std::lock_guard lock(mutex_);
    file_ = std::move(path);
    data_.reset();
    contentType_ = std::move(contentType);
}

bool StorageObject::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void StorageObject::cancel() {
    std::shared_ptr<Transfer> transfer;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        // The transfer is taken under the lock and its task cancelled outside it. Before any
        // upload there is no transfer, and the flag makes a later upload return without calling
        // completion.
        transfer = transfer_;
    }
    if (!transfer) return;
    transfer->cancelled = true;
    if (transfer->task) transfer->task->cancel();
}

void StorageObject::upload(Completion completion, Progress progress) {
    std::lock_guard lock(mutex_);
    // A cancelled object returns without ever calling completion.
    if (cancelled_) return;
    // Failures are posted to the callback queue, so completion never runs inside upload while
    // mutex_ is held.
    auto fail = [&completion](foundation::Error error) {
        StorageService::callbackQueue().async([completion, error = std::move(error)] {
            if (completion) completion(false, error);
        });
    };
    if (transfer_) {
        fail({"The upload has already been started.", kStorageErrorAlreadyStarted,
              kStorageClientErrorDomain});
        return;
    }
    auto transfer = std::make_shared<Transfer>();
    // The transfer is recorded before the checks below, so an upload that fails for want of data
    // or authorisation cannot be started again.
    transfer_ = transfer;

    std::optional<std::string> body = data_;
    if (file_) body = foundation::FileManager::readFile(*file_);
    if (!body) {
        fail({"There is nothing to upload.", kStorageErrorNoData, kStorageClientErrorDomain});
        return;
    }
    auto config = service_->config();
    // Only signer authentication with a signer set can proceed; anything else fails.
    if (config.authType != StorageAuthType::Signer || !config.signer) {
        fail({"The upload cannot be authorised.", kStorageErrorNotAuthorised,
              kStorageClientErrorDomain});
        return;
    }

    // The base64 MD5 digest is both sent as a header and given to the signer, tying the signature
    // to this body.
    const std::string contentMd5 = crypto::base64Encode(crypto::md5(*body));
    const std::string date = httpDate(foundation::RunLoop::main().now());
    http::Headers headers{{"Date", date}, {"Content-MD5", contentMd5}};
    std::string canonicalHeaders;
    // The access header is sent and also handed to the signer as a canonical line ending in a
    // newline; with no access setting both are left out.
    if (auto acl = bucket_->accessControl()) {
        headers.emplace_back("x-oss-object-acl", aclText(*acl));
        canonicalHeaders = std::string("x-oss-object-acl:") + aclText(*acl) + "\n";
    }
    // The signed resource holds the key as is, while the URL below percent-encodes it, keeping '/'
    // so nested keys stay path segments.
    const std::string resource = "/" + bucket_->name() + "/" + key_;
    headers.emplace_back("Authorization", config.signer("PUT", contentMd5, contentType_, date,
                                                        canonicalHeaders, resource));

    std::string host = bucket_->host();
    // The bucket's own host wins; an empty one falls back to the service default.
    if (host.empty()) host = config.defaultHost;
    const std::string url =
        baseUrl(host) + "/" + bucket_->name() + "/" + foundation::percentEncode(key_, "/");
    // The size is taken now because the body is moved into the request below.
    const auto total = static_cast<std::int64_t>(body->size());

    http::HttpClient client;
    client.setCompletionQueue(StorageService::callbackQueue());
    client.setTimeout(config.timeout);
    // The task is kept in the transfer so cancel can reach it; the callbacks hold the transfer,
    // not this object.
    transfer->task = client.upload(
        url, std::move(*body), contentType_, std::move(headers),
        [transfer, progress, total](std::int64_t sent, std::int64_t) {
            // Reports after cancel, and any that do not pass the last count, are dropped.
            if (transfer->cancelled || sent <= transfer->sent) return;
            transfer->sent = sent;
            if (progress) progress(sent, total);
        },
        [transfer, completion, progress, total](const http::Result& result) {
            // After cancel, completion is never called, however the task ended.
            if (transfer->cancelled) return;
            if (!result.ok()) {
                if (completion) completion(false, result.error);
                return;
            }
            const int status = result.response.status;
            // A finished request with a status outside 200–299 becomes a server error read from
            // the body.
            if (status < 200 || status > 299) {
                if (completion) completion(false, serverError(result.response));
                return;
            }
            // Every byte went: say so, even when the last report fell short of it.
            if (progress && transfer->sent < total) progress(total, total);
            if (completion) completion(true, std::nullopt);
        });
}

}  // namespace kits
