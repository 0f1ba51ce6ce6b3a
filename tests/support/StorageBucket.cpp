/*
 * Emulates an object-storage bucket as two fixture-server routes under "/<name>/". Both handlers
 * hold only a weak pointer to the shared State, so once the StorageBucket is gone they answer
 * NoSuchBucket; while it lives, each handler runs under State's mutex, as do the test-side setters
 * and readers. PUT stores an object after checking Date, signature and an optional Content-MD5;
 * GET serves it when its ACL or the bucket default makes it public, or when the request is signed.
 */
#include "tests/support/StorageBucket.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"

namespace zvtest {

struct StorageBucket::State {
    std::mutex mutex;
    std::string name, keyId, secret;
    bool publicRead = false;
    bool stallUploads = false;
    std::map<std::string, Object> objects;
};

namespace {

FixtureReply errorReply(int status, const std::string& code, const std::string& message) {
    return FixtureReply::text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
                                  "</Code><Message>" + message + "</Message></Error>",
                              "application/xml", status);
}

std::string lower(std::string s) {
    // Casting to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    // Strips spaces and tabs at both ends; a value made only of those becomes empty.
    auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// "x-oss-" headers, lower-cased, sorted, "name:value\n" each.
std::string canonicalHeaders(const FixtureRequest& request) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& [name, value] : request.headers)
        if (lower(name).starts_with("x-oss-")) found.emplace_back(lower(name), trim(value));
    std::sort(found.begin(), found.end());
    std::string out;
    for (const auto& [name, value] : found) out += name + ":" + value + "\n";
    return out;
}

// The request is signed by the bucket's key pair (an empty Authorization: no).
bool signedBy(const FixtureRequest& request, const std::string& keyId, const std::string& secret) {
    const std::string authorization = request.header("Authorization");
    const std::string prefix = "OSS " + keyId + ":";
    if (!authorization.starts_with(prefix)) return false;
    // Method, Content-MD5, Content-Type and Date are joined by newlines, then the x-oss- headers
    // and the path, which already holds the bucket name: a PUT of /b/k with empty MD5 and type
    // signs "PUT\n\n\n<date>\n/b/k".
    const std::string toSign = request.method + "\n" + request.header("Content-MD5") + "\n" +
                               request.header("Content-Type") + "\n" + request.header("Date") +
                               "\n" + canonicalHeaders(request) + request.path;
    return authorization.substr(prefix.size()) ==
           crypto::base64Encode(crypto::hmacSha1(secret, toSign));
}

}  // namespace

StorageBucket::StorageBucket(FixtureServer& server, std::string name, std::string accessKeyId,
                             std::string accessKeySecret)
    : server_(server), name_(name), state_(std::make_shared<State>()) {
    state_->name = name;
    state_->keyId = std::move(accessKeyId);
    state_->secret = std::move(accessKeySecret);
    const std::string prefix = "/" + name + "/";
    // Handlers capture only this weak pointer, since the server may keep them after the bucket is
    // destroyed.
    std::weak_ptr<State> weak = state_;

    server.handle("PUT", prefix, [weak, prefix](const FixtureRequest& request) {
        auto state = weak.lock();
        if (!state) return errorReply(404, "NoSuchBucket", "The bucket does not exist.");
        std::lock_guard lock(state->mutex);
        // Checks run in this order: a missing Date is reported before a bad signature, and the
        // body digest is checked only on a signed request.
        if (request.header("Date").empty())
            return errorReply(403, "AccessDenied", "The Date header is missing.");
        if (!signedBy(request, state->keyId, state->secret))
            return errorReply(403, "SignatureDoesNotMatch",
                              "The request signature we calculated does not match the "
                              "signature you provided.");
        const std::string md5 = request.header("Content-MD5");
        // An absent Content-MD5 skips the check; a present one must be the Base64 of the body's
        // MD5.
        if (!md5.empty() && md5 != crypto::base64Encode(crypto::md5(request.body)))
            return errorReply(400, "InvalidDigest", "The Content-MD5 does not match the body.");
        std::string key = request.path.substr(prefix.size());
        if (key.empty()) return errorReply(400, "InvalidObjectName", "The object has no name.");
        // A second PUT of the same key replaces the object, with its own Content-Type and ACL
        // header.
        state->objects[key] = {request.body, request.header("Content-Type"),
                               request.header("x-oss-object-acl")};
        FixtureReply reply = FixtureReply::text("", "text/plain");
        reply.headers.emplace_back("ETag", "\"" + crypto::md5Hex(request.body) + "\"");
        // The flag is read on each upload and never cleared here, so every upload stalls while it
        // is on.
        reply.stall = state->stallUploads;
        return reply;
    });

    server.handle("GET", prefix, [weak, prefix](const FixtureRequest& request) {
        auto state = weak.lock();
        if (!state) return errorReply(404, "NoSuchBucket", "The bucket does not exist.");
        std::lock_guard lock(state->mutex);
        // GET needs no Date; a missing key answers 404 before any access check.
        auto it = state->objects.find(request.path.substr(prefix.size()));
        if (it == state->objects.end())
            return errorReply(404, "NoSuchKey", "The specified key does not exist.");
        const std::string& acl = it->second.acl;
        // An object's own ACL wins over the bucket default; any value starting with "public-read",
        // such as "public-read-write", counts as public.
        bool isPublic = acl.empty() ? state->publicRead : acl.starts_with("public-read");
        if (!isPublic && !signedBy(request, state->keyId, state->secret))
            return errorReply(403, "AccessDenied", "You have no right to access this object.");
        return FixtureReply::text(it->second.data, it->second.contentType);
    });
}

std::string StorageBucket::host() const {
    return server_.hostAndPort();
}

std::string StorageBucket::publicUrl(const std::string& key) const {
    return server_.url("/" + name_ + "/" + key);
}

void StorageBucket::setPublicRead(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->publicRead = on;
}

void StorageBucket::setStallUploads(bool on) {
    std::lock_guard lock(state_->mutex);
    state_->stallUploads = on;
}

bool StorageBucket::waitForUploads(std::size_t count, double seconds) const {
    const std::string prefix = "/" + name_ + "/";
    // The predicate matches every PUT under the bucket's prefix, including those the handler
    // refuses.
    return server_.waitForRequests(
        [&](const FixtureRequest& r) { return r.method == "PUT" && r.path.starts_with(prefix); },
        count, seconds);
}

std::optional<StorageBucket::Object> StorageBucket::object(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->objects.find(key);
    if (it == state_->objects.end()) return std::nullopt;
    // Returns a copy taken under the lock, so later uploads do not change it.
    return it->second;
}

std::size_t StorageBucket::objectCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->objects.size();
}

}  // namespace zvtest
