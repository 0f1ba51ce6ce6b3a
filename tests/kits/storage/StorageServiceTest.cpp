/*
 * Exercises the storage client's object upload against a local fixture bucket that checks header
 * signatures. SetUp configures the service with a signing callback built from the fixture key and
 * secret, gets a shared bucket handle, and points both at the fixture host. Each test then uploads
 * through an object and waits on an UploadRecord, whose completion and progress callbacks run on
 * the client's own thread. Results are checked from three sides: what the callbacks reported, what
 * the signer was asked to sign, and what the fixture bucket stores or serves to an anonymous
 * reader.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/http/HttpClient.h"
#include "platform/kits/storage/StorageService.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/StorageBucket.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kits::StorageAccessControl;

// The fixture bucket is built with this key id and secret, so an upload verifies only when the
// signer uses the same pair.
constexpr char kKeyId[] = "LTAI5tFixtureKey";
constexpr char kSecret[] = "Fixture0Secret0Of0Thirty0Chars";
constexpr char kBucket[] = "oss-zorvel-story";

// The header signature (version 1), as the application's signing callback makes it.
kits::StorageSigner signerWith(std::string keyId, std::string secret) {
    // Captures copies of the key id and secret, so the callback stays valid after the arguments
    // are gone.
    return [keyId, secret](const std::string& method, const std::string& md5,
                           const std::string& type, const std::string& date,
                           const std::string& headers, const std::string& resource) {
        // The fields are joined by newlines, but headers is appended straight before resource,
        // because the header block ends in its own newline, as in the expected
        // "x-oss-object-acl:public-read\n".
        std::string toSign =
            method + "\n" + md5 + "\n" + type + "\n" + date + "\n" + headers + resource;
        // The result is "OSS <keyId>:" followed by the Base64 of the HMAC-SHA1 of that text under
        // the secret.
        return "OSS " + keyId + ":" + crypto::base64Encode(crypto::hmacSha1(secret, toSign));
    };
}

std::string randomBytes(std::size_t size) {
    // The seed is fixed, so every call with the same size gives the same bytes and therefore the
    // same MD5-based key.
    std::mt19937 gen(7);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(gen());
    return out;
}

// What one upload reported, from the storage client's thread.
struct UploadRecord {
    // Guards every field below except done.
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    int completions = 0;
    bool success = false;
    std::optional<foundation::Error> error;
    bool onMainThread = false;
    // Atomic, so waitFor can poll it from the test thread without taking the mutex.
    std::atomic<bool> done{false};

    kits::StorageObject::Completion completion() {
        // Counts calls so tests can prove there is one completion per upload. onMainThread latches
        // true if any callback ever ran on the main run loop.
        return [this](bool ok, const std::optional<foundation::Error>& e) {
            {
                std::lock_guard lock(mutex);
                ++completions;
                success = ok;
                error = e;
                onMainThread = onMainThread || foundation::RunLoop::main().isCurrentThread();
            }
            // Last: a test that sees it may end the record's life.
            done = true;
        };
    }
    kits::StorageObject::Progress progressCallback() {
        // Each report is appended under the lock in the order it arrives, for the ordering checks
        // in the tests.
        return [this](std::int64_t sent, std::int64_t total) {
            std::lock_guard lock(mutex);
            progress.emplace_back(sent, total);
            onMainThread = onMainThread || foundation::RunLoop::main().isCurrentThread();
        };
    }
};

class StorageServiceTest : public zvtest::PlatformTest {
  protected:
    // The bucket handle set up here is public-read, which adds the object ACL header to what the
    // signer is given.
    void SetUp() override {
        server.start();
        service->setDefaultBucketHost(fixture.host());
        service->setAuthenticationType(kits::StorageAuthType::Signer);
        service->setSigner(signerWith(kKeyId, kSecret));
        bucket = service->bucket(kBucket);
        bucket->setHost(fixture.host());
        bucket->setAccessControl(StorageAccessControl::PublicRead);
    }

    // Returns the object so a caller can cancel it or inspect it. The content type defaults to
    // octet-stream.
    std::shared_ptr<kits::StorageObject> upload(const std::string& key, std::string data,
                                                UploadRecord& record,
                                                std::string type = "application/octet-stream") {
        auto object = service->object(bucket, key);
        object->setData(std::move(data), std::move(type));
        object->upload(record.completion(), record.progressCallback());
        return object;
    }

    bool waitFor(UploadRecord& record) {
        // Polls the done flag through the test clock. A false result means the wait ran out before
        // the completion arrived.
        return time.waitFor([&] { return record.done.load(); });
    }

    // A plain unsigned GET, which stands for an anonymous reader of the bucket.
    http::Result get(const std::string& url) {
        http::HttpClient client;
        http::Request request;
        request.url = url;
        return client.sendSync(request);
    }

    zvtest::FixtureServer server;
    zvtest::StorageBucket fixture{server, kBucket, kKeyId, kSecret};
    std::shared_ptr<kits::StorageService> service = kits::StorageService::create();
    std::shared_ptr<kits::StorageBucket> bucket;
};

TEST_F(StorageServiceTest, UploadsBytesThatTheBucketServesBack) {
    // Records the last arguments the service passes to the signer, then signs them as usual so the
    // upload still succeeds.
    struct Signed {
        std::string method, md5, type, date, headers, resource;
    } seen;
    auto sign = signerWith(kKeyId, kSecret);
    service->setSigner([&](const std::string& m, const std::string& md5, const std::string& t,
                           const std::string& d, const std::string& h, const std::string& r) {
        seen = {m, md5, t, d, h, r};
        return sign(m, md5, t, d, h, r);
    });
    const std::string data = randomBytes(300 * 1024);
    // The key is the hex MD5 of the data plus ".jpg".
    const std::string key = crypto::md5Hex(data) + ".jpg";
    UploadRecord record;
    upload(key, data, record, "image/jpeg");
    ASSERT_TRUE(waitFor(record));

    EXPECT_TRUE(record.success);
    EXPECT_FALSE(record.error);
    EXPECT_EQ(record.completions, 1);
    EXPECT_FALSE(record.onMainThread) << "reports come on the storage client's own thread";
    ASSERT_FALSE(record.progress.empty());
    // Bytes sent must strictly increase from report to report and end at the full size, here
    // 307200 of 307200.
    for (std::size_t i = 1; i < record.progress.size(); ++i)
        EXPECT_GT(record.progress[i].first, record.progress[i - 1].first);
    EXPECT_EQ(record.progress.back(),
              std::make_pair(std::int64_t(data.size()), std::int64_t(data.size())));

    EXPECT_EQ(seen.method, "PUT");
    // Content-MD5 is the Base64 of the raw digest, unlike the hex form used in the key.
    EXPECT_EQ(seen.md5, crypto::base64Encode(crypto::md5(data)));
    EXPECT_EQ(seen.type, "image/jpeg");
    EXPECT_EQ(seen.date, "Fri, 15 Jan 2027 08:00:00 GMT");  // the run loop's clock
    EXPECT_EQ(seen.headers, "x-oss-object-acl:public-read\n");
    // The signed resource is the bucket name and the key joined as a path.
    EXPECT_EQ(seen.resource, "/oss-zorvel-story/" + key);

    auto served = get(fixture.publicUrl(key));
    ASSERT_TRUE(served.ok());
    EXPECT_EQ(served.response.status, 200);
    EXPECT_EQ(served.response.body, data);
    EXPECT_EQ(served.response.mimeType(), "image/jpeg");
}

TEST_F(StorageServiceTest, KeysWithSpacesAndPlusSignStillMatchTheirSignature) {
    // A space and a plus sign can be escaped one way in the request path and another in the signed
    // resource. Success, plus an object stored under the exact key, shows the two agree.
    UploadRecord record;
    upload("voice/a b+c.m4a", "sound", record);
    ASSERT_TRUE(waitFor(record));
    EXPECT_TRUE(record.success) << (record.error ? record.error->text : "");
    ASSERT_TRUE(fixture.object("voice/a b+c.m4a"));
    EXPECT_EQ(fixture.object("voice/a b+c.m4a")->data, "sound");
}

TEST_F(StorageServiceTest, RefusedSignatureIsAFailureAndStoresNothing) {
    // The same key id with a different secret, so the fixture rejects the signature.
    service->setSigner(signerWith(kKeyId, "Another0Secret0Of0Thirty0Chars"));
    UploadRecord record;
    upload("refused.jpg", "bytes", record);
    ASSERT_TRUE(waitFor(record));
    EXPECT_FALSE(record.success);
    ASSERT_TRUE(record.error);
    // A server refusal carries the HTTP status as both code and httpStatus, in the server error
    // domain, and its text mentions the signature.
    EXPECT_EQ(record.error->code, 403);
    EXPECT_EQ(record.error->httpStatus, 403);
    EXPECT_EQ(record.error->domain, kits::kStorageServerErrorDomain);
    EXPECT_NE(record.error->text.find("signature"), std::string::npos) << record.error->text;
    EXPECT_EQ(fixture.objectCount(), 0u);
}

TEST_F(StorageServiceTest, CancelledUploadReportsNothing) {
    // Cancelled before it starts: not even sent.
    UploadRecord early;
    // The object is cancelled before upload is called, so the upload must send nothing and report
    // nothing.
    auto unsent = service->object(bucket, "early.jpg");
    unsent->setData("bytes", "image/jpeg");
    unsent->cancel();
    unsent->upload(early.completion(), early.progressCallback());

    // Cancelled while the server holds the answer back.
    fixture.setStallUploads(true);
    UploadRecord late;
    auto object = upload("late.jpg", randomBytes(64 * 1024), late);
    // Waits until the fixture has received one upload, so the cancel lands during the transfer.
    ASSERT_TRUE(fixture.waitForUploads(1));
    object->cancel();
    EXPECT_TRUE(object->isCancelled());
    // Progress reported before the cancel may stay. Only reports that arrive after it would show a
    // fault.
    std::size_t progressAtCancel;
    {
        std::lock_guard lock(late.mutex);
        progressAtCancel = late.progress.size();
    }
    // Clears the stall flag and releases the held request, so the server answers the cancelled
    // upload.
    fixture.setStallUploads(false);
    server.releaseStalled();

    // A later upload completes; reports of the cancelled ones would have come first.
    UploadRecord after;
    upload("after.jpg", "bytes", after);
    ASSERT_TRUE(waitFor(after));
    // Drains the callback queue, so any report still queued for the cancelled uploads is delivered
    // before the checks below.
    kits::StorageService::callbackQueue().drain();
    EXPECT_TRUE(after.success);
    EXPECT_EQ(early.completions, 0);
    EXPECT_TRUE(early.progress.empty());
    EXPECT_EQ(late.completions, 0);
    EXPECT_EQ(late.progress.size(), progressAtCancel);
    EXPECT_EQ(server.requests("/oss-zorvel-story/early.jpg").size(), 0u);
}

TEST_F(StorageServiceTest, AccessControlDecidesWhoMayRead) {
    // Each case gives the ACL set on the bucket handle (or none), whether the fixture bucket
    // itself is public, and the status an unsigned GET must get.
    struct Case {
        std::optional<StorageAccessControl> acl;
        bool bucketPublic;
        int anonymousStatus;
    };
    // An explicit ACL overrides the bucket's own setting either way. With no ACL, the bucket's
    // setting decides.
    const Case cases[] = {
        {StorageAccessControl::PublicRead, false, 200},
        {StorageAccessControl::Private, true, 403},
        {std::nullopt, true, 200},
        {std::nullopt, false, 403},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // This is the same shared handle that SetUp configured, so an ACL set here stays on it.
        // The cases without an ACL use a separately built bucket that has none.
        auto b = service->bucket("oss-zorvel-story");
        if (c.acl) b->setAccessControl(*c.acl);
        auto plain = std::make_shared<kits::StorageBucket>("oss-zorvel-story");
        plain->setHost(fixture.host());
        fixture.setPublicRead(c.bucketPublic);
        std::string key = "acl-" + std::to_string(n++);
        auto object = service->object(c.acl ? b : plain, key);
        object->setData("x", "text/plain");
        UploadRecord record;
        // Uploads with only a completion callback and no progress callback.
        object->upload(record.completion());
        ASSERT_TRUE(waitFor(record));
        ASSERT_TRUE(record.success);
        EXPECT_EQ(get(fixture.publicUrl(key)).response.status, c.anonymousStatus);
    }
}

TEST_F(StorageServiceTest, UploadsAFile) {
    // Uploads from a file path instead of in-memory data, and the stored object must hold the
    // file's bytes.
    auto path = home.path() / "Documents" / "voice.caf";
    ASSERT_TRUE(foundation::FileManager::writeAtomically(path, "caf bytes"));
    auto object = service->object(bucket, "voice.caf");
    object->setFile(path, "application/octet-stream");
    UploadRecord record;
    object->upload(record.completion(), record.progressCallback());
    ASSERT_TRUE(waitFor(record));
    EXPECT_TRUE(record.success);
    EXPECT_EQ(fixture.object("voice.caf")->data, "caf bytes");
}

TEST_F(StorageServiceTest, FailuresBeforeAndDuringTheTransfer) {
    // Each case sets up the object or the service to fail, and names the error domain and code it
    // must produce.
    struct Case {
        const char* name;
        std::function<void(kits::StorageObject&)> prepare;
        std::string domain;
        long code;
    };
    const Case cases[] = {
        {"missing file",
         [&](kits::StorageObject& o) { o.setFile(home.path() / "nothing.jpg", "image/jpeg"); },
         kits::kStorageClientErrorDomain, kits::kStorageErrorNoData},
        {"no data", [](kits::StorageObject&) {}, kits::kStorageClientErrorDomain,
         kits::kStorageErrorNoData},
        {"temporary credentials",
         [&](kits::StorageObject& o) {
             o.setData("x", "text/plain");
             // Federation-token authentication makes the upload fail in the client domain as not
             // authorised.
             service->setAuthenticationType(kits::StorageAuthType::FederationToken);
         },
         kits::kStorageClientErrorDomain, kits::kStorageErrorNotAuthorised},
        {"server gone",
         [&](kits::StorageObject& o) {
             o.setData("x", "text/plain");
             // Switches back to signer authentication, because the previous case left the service
             // on federation tokens and the cases share one service in order.
             service->setAuthenticationType(kits::StorageAuthType::Signer);
             // With the server stopped, the transfer fails in the http domain with the code in the
             // table.
             server.stop();
         },
         "http", -1004},
    };
    // Every case reuses one key, and the final count proves that none of them stored anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = service->object(bucket, "failing.jpg");
        c.prepare(*object);
        UploadRecord record;
        object->upload(record.completion(), record.progressCallback());
        ASSERT_TRUE(waitFor(record));
        EXPECT_FALSE(record.success);
        ASSERT_TRUE(record.error);
        EXPECT_EQ(record.error->domain, c.domain);
        EXPECT_EQ(record.error->code, c.code);
        EXPECT_FALSE(record.onMainThread);
    }
    EXPECT_EQ(fixture.objectCount(), 0u);
}

TEST_F(StorageServiceTest, BucketHandlesAreSharedAndUploadOnce) {
    // Asking for the same bucket name returns the same handle, and another name returns a
    // different one.
    EXPECT_EQ(service->bucket(kBucket), bucket);
    EXPECT_NE(service->bucket("oss-zorvel-video"), bucket);
    auto object = service->object(bucket, "once.jpg");
    object->setData("x", "image/jpeg");
    UploadRecord first, second;
    object->upload(first.completion());
    // A second upload of the same object fails as already started, while the first runs on to
    // success.
    object->upload(second.completion());
    ASSERT_TRUE(waitFor(first));
    ASSERT_TRUE(waitFor(second));
    EXPECT_TRUE(first.success);
    EXPECT_EQ(second.error->code, kits::kStorageErrorAlreadyStarted);
}

}  // namespace
