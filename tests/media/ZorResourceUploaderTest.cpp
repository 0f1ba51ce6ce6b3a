/*
 * Tests the shared uploader. It derives an upload URL from the MD5 of a file's bytes and its
 * extension on a host chosen by type. Bad local input fails synchronously. An upload lands in the
 * expected bucket with progress that never falls. A refused signature fails, and a cancelled
 * upload stays silent. Buckets on the fixture server accept or reject signatures by the secret
 * they are built with.
 */
#include <gtest/gtest.h>

#include "media/ZorResourceUploader.h"
#include "platform/crypto/Digest.h"
#include "platform/kits/storage/StorageService.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace {

using mediatest::MediaTest;
using mediatest::Outcome;

class ZorResourceUploaderTest : public MediaTest {
  protected:
    ZorResourceUploader& uploader() { return ZorResourceUploader::sharedInstance(); }
    // A bucket built with a secret other than the uploader's rejects every signed request.
    zvtest::StorageBucket bucket(const char* name,
                                 const char* secret = zvtest::kTestStorageKeySecret) {
        return zvtest::StorageBucket(server, name, zvtest::kTestStorageKeyId, secret);
    }
};

TEST_F(ZorResourceUploaderTest, UrlsFollowTheContentAndTheExtension) {
    const std::string md5 = crypto::md5Hex("picture");
    struct Case {
        const char* name;
        ZorResourceType type;
        std::string url;
    };
    // Only the bytes and the extension count. "sub/b.jpg" matches "a.jpg", "noext" gives the bare
    // hash, and types 2 and 3 share the video host.
    const Case cases[] = {
        {"a.jpg", 1, "http://image.zorvel.invalid/" + md5 + ".jpg"},
        {"sub/b.jpg", 1, "http://image.zorvel.invalid/" + md5 + ".jpg"},  // same bytes, same key
        {"c.jpeg", 1, "http://image.zorvel.invalid/" + md5 + ".jpeg"},
        {"noext", 1, "http://image.zorvel.invalid/" + md5},
        {"v.m4a", 2, "http://video.zorvel.invalid/" + md5 + ".m4a"},
        {"v.mp4", 3, "http://video.zorvel.invalid/" + md5 + ".mp4"},
    };
    for (const auto& c : cases) {
        const std::string path = writeFile(c.name, "picture");
        EXPECT_EQ(uploader().urlForLocalPath(path, c.type), c.url) << c.name;
    }
    const std::string path = writeFile("d.jpg", "picture");
    // Types 0 and 4, an empty path and a missing file all yield no URL.
    EXPECT_FALSE(uploader().urlForLocalPath(path, 0));
    EXPECT_FALSE(uploader().urlForLocalPath(path, 4));
    EXPECT_FALSE(uploader().urlForLocalPath("", 1));
    EXPECT_FALSE(uploader().urlForLocalPath((home.path() / "none.jpg").string(), 1));
}

TEST_F(ZorResourceUploaderTest, LocalFaultsFailAtOnceWithoutAHandle) {
    const std::string path = writeFile("x.jpg", "x");
    struct Case {
        std::string path;
        ZorResourceType type;
        const char* text;
    };
    // The two missing-file cases share one text and the two bad types share another. Each fails
    // with code -2, through the failure callback, once, before upload returns.
    const Case cases[] = {{"", 1, "文件不存在"},
                          {(home.path() / "gone.jpg").string(), 1, "文件不存在"},
                          {path, 0, "资源类型错误"},
                          {path, 4, "资源类型错误"}};
    for (const auto& c : cases) {
        Outcome outcome;
        auto handle = uploader().upload(
            c.path, c.type, nullptr, [&](const foundation::Error& e) { outcome.fail(e); }, nullptr);
        EXPECT_FALSE(handle);
        ASSERT_EQ(outcome.calls(), 1);
        EXPECT_EQ(outcome.error()->text, c.text);
        EXPECT_EQ(outcome.error()->code, -2);
    }
    // None of these local failures reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ZorResourceUploaderTest, UploadLandsUnderTheAnnouncedUrlWithRisingProgress) {
    auto images = bucket("oss-zorvel-story");
    auto videos = bucket("oss-zorvel-video");
    const std::string bytes(300000, 'v');
    const std::string path = writeFile("voice.m4a", bytes);
    const auto expected = uploader().urlForLocalPath(path, 2);
    Outcome outcome;
    // Progress may arrive on another thread, so the list is guarded both while it fills and while
    // it is read.
    std::mutex mutex;
    std::vector<std::pair<std::string, float>> progress;
    auto handle = uploader().upload(
        path, 2,
        [&](std::string url, std::string local) {
            EXPECT_EQ(local, path);
            outcome.succeed(url);
        },
        [&](const foundation::Error& e) { outcome.fail(e); },
        [&](std::string local, float fraction) {
            std::lock_guard lock(mutex);
            progress.emplace_back(local, fraction);
        });
    ASSERT_TRUE(handle);
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_FALSE(outcome.error()) << outcome.error()->text;
    EXPECT_EQ(outcome.values().at(0), expected);
    const std::string key = crypto::md5Hex(bytes) + ".m4a";
    ASSERT_TRUE(videos.object(key));
    EXPECT_EQ(videos.object(key)->data, bytes);
    // Type 2 is stored in the video bucket as an octet stream, and the image bucket stays empty.
    EXPECT_EQ(videos.object(key)->contentType, "application/octet-stream");
    EXPECT_EQ(images.objectCount(), 0u);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].second, progress[i - 1].second);
    EXPECT_FLOAT_EQ(progress.back().second, 1.0f);
    for (const auto& [local, fraction] : progress) EXPECT_EQ(local, path);
}

TEST_F(ZorResourceUploaderTest, RefusedSignatureFailsAndCancelSilencesTheUpload) {
    // The image bucket rejects the uploader's signature, which reaches the caller as code 403.
    auto strict = bucket("oss-zorvel-story", "AnotherSecretThanTheSettings00");
    auto videos = bucket("oss-zorvel-video");
    Outcome refused;
    uploader().upload(
        writeFile("p.jpg", "p"), 1, [&](std::string, std::string) { refused.succeed(); },
        [&](const foundation::Error& e) { refused.fail(e); }, nullptr);
    ASSERT_TRUE(waitFor([&] { return refused.done(); }));
    ASSERT_TRUE(refused.error());
    EXPECT_EQ(refused.error()->code, 403);

    // Stalling keeps the request in flight. waitForUploads(1) makes sure it reached the bucket
    // before cancel() is called.
    videos.setStallUploads(true);
    Outcome cancelled;
    auto handle = uploader().upload(
        writeFile("v.mp4", "video"), 3, [&](std::string, std::string) { cancelled.succeed(); },
        [&](const foundation::Error& e) { cancelled.fail(e); }, nullptr);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(videos.waitForUploads(1));
    handle->cancel();
    // Releasing the stall and draining the callback queue delivers anything still pending. Neither
    // callback fires after cancel().
    server.releaseStalled();
    kits::StorageService::callbackQueue().drain();
    EXPECT_EQ(cancelled.calls(), 0);
}

}  // namespace
