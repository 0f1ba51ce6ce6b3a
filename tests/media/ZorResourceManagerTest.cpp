/*
 * Tests the shared resource registry, which maps content-derived URLs to files in a sandbox cache,
 * saves that map to an archive file, uploads registered files to storage buckets on the fixture
 * server and downloads unknown URLs into the cache. The fixture reloads the registry from the
 * archive before every test. Its helpers write bytes into sandbox paths handed out by the
 * registry, read the archive back as text and wrap resource() so an Outcome records the path or
 * the error. Callbacks that arrive from other threads are awaited with waitFor. Registration after
 * a download is only seen after time.runUntilIdle().
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "media/ZorResourceManager.h"
#include "platform/crypto/Digest.h"
#include "platform/graphics/Image.h"
#include "platform/kits/storage/StorageService.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/StorageBucket.h"

namespace {

namespace fs = std::filesystem;
using mediatest::MediaTest;
using mediatest::Outcome;

class ZorResourceManagerTest : public MediaTest {
  protected:
    // The shared instance outlives every test, so it is reloaded here from whatever archive the
    // current home holds.
    ZorResourceManagerTest() { registry().recovery(); }
    ZorResourceManager& registry() { return ZorResourceManager::sharedInstance(); }
    std::string archiveText() {
        // A missing archive reads as an empty string, so find() checks on it simply find nothing.
        return foundation::FileManager::readFile(
                   ZVDirectoryManager::sharedDirectoryManager().getZorResourceCacheFile())
            .value_or("");
    }
    // A file in the local image cache, as the app makes them.
    std::string cachedFile(const std::string& bytes, const std::string& extension = "jpg") {
        // Type 1 with server set to false puts the file in image/localRes, as the sandbox cases
        // further down show. The content written next is what addResource hashes into the URL.
        const auto path = *registry().sanboxPath(1, false, extension);
        foundation::FileManager::writeAtomically(path, bytes);
        return path;
    }
    // Returns the canceler from resource(), which is null when the answer needs no network. Both
    // callbacks capture outcome by reference, so the Outcome must outlive any late callback.
    std::shared_ptr<ZorResouceOperateCanceler> fetch(const std::string& url, Outcome& outcome,
                                                     ZorResourceType type = 1) {
        return registry().resource(
            url, type, [&](std::string path) { outcome.succeed(path); },
            [&](const foundation::Error& e) { outcome.fail(e); });
    }
};

// The archive stores the cache path under a placeholder prefix instead of the absolute home path,
// so a home copied elsewhere still resolves.
TEST_F(ZorResourceManagerTest, ArchiveKeepsPathsRelativeToTheDocumentsDirectory) {
    const std::string path = cachedFile("photo");
    const auto url = registry().addResource(path, 1);
    ASSERT_TRUE(url);
    // The URL is the image host, then the MD5 hex of the bytes, then the file's extension. The
    // file name plays no part, so equal bytes give equal URLs.
    EXPECT_EQ(*url, "http://image.zorvel.invalid/" + crypto::md5Hex("photo") + ".jpg");
    const std::string archive = archiveText();
    EXPECT_NE(archive.find("%@docment//ZorCache/image/localRes/"), std::string::npos) << archive;
    EXPECT_EQ(archive.find(home.path().string()), std::string::npos);

    // The same home at another place: the record follows it.
    zvtest::TempHome moved;
    fs::copy(home.path(), moved.path(), fs::copy_options::recursive);
    // After the home is copied and the registry recovered, the test expects the same relative path
    // under the moved home. The root is therefore joined at recovery, not read from the archive.
    registry().recovery();
    const auto record = registry().resourceForUrl(*url);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path(), (moved.path() / fs::relative(path, home.path())).string());
    EXPECT_EQ(record->type(), 1);
    // A file registered from the local cache is not marked as being on the server until it is
    // uploaded.
    EXPECT_FALSE(record->serverResource());
}

// Two files with identical bytes get one URL. The registry keeps a single entry, and the later
// path replaces the earlier one.
TEST_F(ZorResourceManagerTest, RegisteringFollowsTheContent) {
    const auto first = registry().addResource(cachedFile("same"), 1);
    const std::string second = cachedFile("same");
    EXPECT_EQ(registry().addResource(second, 1), first);
    EXPECT_EQ(registry().getZorResources().size(), 1u);
    EXPECT_EQ(registry().getLocalPathFromUrl(first), second);  // the second replaced the first

    // A missing file, type 4 and an empty path each return no URL and add no entry, so the count
    // stays at one.
    EXPECT_FALSE(registry().addResource((home.path() / "missing.jpg").string(), 1));
    EXPECT_FALSE(registry().addResource(cachedFile("other"), 4));
    EXPECT_FALSE(registry().addResource("", 1));
    EXPECT_EQ(registry().getZorResources().size(), 1u);
    // An absent URL and an unregistered one both give no local path.
    EXPECT_FALSE(registry().getLocalPathFromUrl(std::nullopt));
    EXPECT_FALSE(registry().getLocalPathFromUrl("http://image.zorvel.invalid/unknown"));
}

TEST_F(ZorResourceManagerTest, CacheCheckDropsEntriesWhoseFilesAreGone) {
    const std::string kept = cachedFile("kept");
    const std::string gone = cachedFile("gone");
    const auto keptUrl = registry().addResource(kept, 1);
    const auto goneUrl = registry().addResource(gone, 1);
    fs::remove(gone);
    // Lookup returns the stored path without checking the disk. Only checkCacheResource() drops
    // the entry.
    EXPECT_EQ(registry().getLocalPathFromUrl(goneUrl), gone);  // not checked on lookup
    registry().checkCacheResource();
    EXPECT_FALSE(registry().getLocalPathFromUrl(goneUrl));
    EXPECT_EQ(registry().getLocalPathFromUrl(keptUrl), kept);
    // The purge is also saved: the archive no longer contains the hash of the removed file.
    EXPECT_EQ(archiveText().find(crypto::md5Hex("gone")), std::string::npos);

    // deleteResouce removes the file from disk as well as the entry. The recovery that follows
    // shows the removal was saved.
    registry().deleteResouce(*keptUrl);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(registry().getZorResources().empty());
    registry().recovery();
    EXPECT_TRUE(registry().getZorResources().empty());
}

// A damaged registry starts empty; its file is kept aside, not replaced by
// the next save.
TEST_F(ZorResourceManagerTest, ADamagedRegistryIsKeptAside) {
    const std::string file = ZVDirectoryManager::sharedDirectoryManager().getZorResourceCacheFile();
    // Truncated JSON stands in for a damaged archive.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(file, "{\"$top\": {\"root"));
    registry().recovery();
    // recovery() started empty. This add triggers the first save.
    const auto url = registry().addResource(cachedFile("after"), 1);
    ASSERT_TRUE(url);
    // The damaged text survives unchanged at the same path with ".unreadable" appended, while the
    // new save goes to the normal file.
    EXPECT_EQ(foundation::FileManager::readFile(file + ".unreadable"), "{\"$top\": {\"root");
    registry().recovery();
    EXPECT_TRUE(registry().resourceForUrl(*url));
}

TEST_F(ZorResourceManagerTest, RegisteredFileIsUploadedOnce) {
    // The bucket accepts signatures made with the test key id and secret, so uploads from the
    // registry succeed.
    auto images = zvtest::StorageBucket(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                        zvtest::kTestStorageKeySecret);
    // Unknown URLs succeed at once, with no handle and no traffic.
    Outcome unknown;
    // An unregistered URL gets no handle, and its success callback runs before uploadResource
    // returns.
    EXPECT_FALSE(registry().uploadResource(
        "http://image.zorvel.invalid/unknown", [&] { unknown.succeed(); }, nullptr, nullptr));
    EXPECT_EQ(unknown.calls(), 1);

    const auto url = registry().addResource(cachedFile("upload me"), 1);
    Outcome first;
    std::atomic<float> lastFraction{0};
    auto handle = registry().uploadResource(
        *url, [&] { first.succeed(); }, [&](const foundation::Error& e) { first.fail(e); },
        [&](float fraction) { lastFraction = fraction; });
    EXPECT_TRUE(handle);
    ASSERT_TRUE(waitFor([&] { return first.done(); }));
    ASSERT_FALSE(first.error()) << first.error()->text;
    // The last progress value reported is exactly 1.0.
    EXPECT_FLOAT_EQ(lastFraction, 1.0f);
    EXPECT_TRUE(registry().resourceForUrl(*url)->serverResource());
    // The object key is the content hash plus the extension, matching the URL's last segment.
    EXPECT_EQ(images.object(crypto::md5Hex("upload me") + ".jpg")->data, "upload me");

    server.clearRequests();
    Outcome again;
    // Once marked as a server resource, a second upload succeeds synchronously with no handle and
    // sends no request.
    EXPECT_FALSE(registry().uploadResource(
        *url, [&] { again.succeed(); }, nullptr, nullptr));
    EXPECT_EQ(again.calls(), 1);
    EXPECT_TRUE(server.requests().empty());
    registry().recovery();  // the mark was saved
    EXPECT_TRUE(registry().resourceForUrl(*url)->serverResource());
}

TEST_F(ZorResourceManagerTest, BatchReportsOnceAfterEveryUploadEnded) {
    auto images = zvtest::StorageBucket(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                        zvtest::kTestStorageKeySecret);
    // The video bucket expects a secret other than the one in the settings, so both type-3 uploads
    // are refused with 403 while the image upload goes through.
    auto videos = zvtest::StorageBucket(server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                        "AnotherSecretThanTheSettings00");
    const auto good = registry().addResource(cachedFile("good"), 1);
    const auto bad1 = registry().addResource(cachedFile("bad1", "mp4"), 3);
    const auto bad2 = registry().addResource(cachedFile("bad2", "mp4"), 3);
    Outcome batch;
    auto canceler = registry().uploadResources(
        {*good, *bad1, *bad2}, [&] { batch.succeed(); },
        [&](const foundation::Error& e) { batch.fail(e); });
    // The batch canceler holds one canceler per URL that is actually uploaded.
    EXPECT_EQ(canceler->cancelers().size(), 3u);
    ASSERT_TRUE(waitFor([&] { return batch.done(); }));
    // The test waits for all three requests and drains the storage callback queue, so a late
    // second failure would still show up. The batch still reports exactly once, with one error.
    ASSERT_TRUE(server.waitForRequests(3));
    kits::StorageService::callbackQueue().drain();
    EXPECT_EQ(batch.calls(), 1);
    ASSERT_EQ(batch.errors().size(), 1u);
    EXPECT_EQ(batch.error()->code, 403);
    EXPECT_TRUE(registry().resourceForUrl(*good)->serverResource());
    EXPECT_FALSE(registry().resourceForUrl(*bad1)->serverResource());

    // Nothing to upload: done at once instead of never.
    Outcome empty, known;
    // An empty list reports success at once, so callers waiting for completion are not left
    // hanging.
    registry().uploadResources(
        {}, [&] { empty.succeed(); }, nullptr);
    EXPECT_EQ(empty.calls(), 1);
    // A list holding only an already-uploaded URL and an unknown one starts no upload and succeeds
    // synchronously.
    registry().uploadResources(
        {*good, "http://x/unknown"}, [&] { known.succeed(); }, nullptr);
    EXPECT_EQ(known.calls(), 1);
}

TEST_F(ZorResourceManagerTest, DownloadsIntoTheCacheAndRegistersAfterSuccess) {
    server.on("GET", "/pic", zvtest::FixtureReply::text("jpeg bytes", "image/jpeg"));
    const std::string url = server.url("/pic");
    Outcome outcome;
    std::optional<std::string> seenInside;
    // The success callback runs before the download is registered, which is why the lookup inside
    // it yields "none".
    registry().resource(
        url, 1,
        [&](std::string path) {
            seenInside = registry().getLocalPathFromUrl(url).value_or("none");
            outcome.succeed(path);
        },
        [&](const foundation::Error& e) { outcome.fail(e); });
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_FALSE(outcome.error()) << outcome.error()->text;
    const std::string path = outcome.values().at(0);
    EXPECT_EQ(seenInside, "none");
    // The URL has no extension. Type 1 with no extension gets ".jpg", as the first sandbox case
    // shows, and downloads land in serverRes.
    EXPECT_EQ(fs::path(path).extension(), ".jpg");
    EXPECT_EQ(fs::path(path).parent_path().filename(), "serverRes");
    EXPECT_EQ(foundation::FileManager::readFile(path), "jpeg bytes");
    // Registration is queued on the main queue and becomes visible only after it turns.
    time.runUntilIdle();
    ASSERT_TRUE(registry().resourceForUrl(url));
    EXPECT_TRUE(registry().resourceForUrl(url)->serverResource());
    EXPECT_EQ(registry().getLocalPathFromUrl(url), path);

    // A registered file answers without the network, on a later turn.
    server.clearRequests();
    Outcome local;
    // A registered file with its data on disk gets no handle and causes no traffic. The callback
    // waits for the next main-queue turn, so the call count is still zero.
    EXPECT_FALSE(fetch(url, local));
    EXPECT_EQ(local.calls(), 0);
    time.runUntilIdle();
    EXPECT_EQ(local.values(), std::vector<std::string>{path});
    EXPECT_TRUE(server.requests().empty());

    // Its file deleted: fetched again into a new file.
    fs::remove(path);
    Outcome again;
    // The registry notices the deleted file on lookup, downloads again into a new path and
    // replaces the registered path.
    EXPECT_TRUE(fetch(url, again));
    ASSERT_TRUE(waitFor([&] { return again.done(); }));
    EXPECT_NE(again.values().at(0), path);
    time.runUntilIdle();
    EXPECT_EQ(registry().getLocalPathFromUrl(url), again.values().at(0));
}

TEST_F(ZorResourceManagerTest, FailedOrEmptyRequestsRegisterNothing) {
    server.on("GET", "/voice.amr", zvtest::FixtureReply::text("gone", "text/plain", 404));
    Outcome missing;
    fetch(server.url("/voice.amr"), missing, 2);
    ASSERT_TRUE(waitFor([&] { return missing.done(); }));
    ASSERT_TRUE(missing.error());
    // An HTTP 404 reaches the caller as code -1011, and nothing is registered.
    EXPECT_EQ(missing.error()->code, -1011);
    time.runUntilIdle();
    EXPECT_TRUE(registry().getZorResources().empty());

    Outcome empty;
    // An empty URL fails synchronously with code -1 and no handle.
    EXPECT_FALSE(fetch("", empty));
    ASSERT_EQ(empty.calls(), 1);
    EXPECT_EQ(empty.error()->text, "参数为空");
    EXPECT_EQ(empty.error()->code, -1);
    Outcome image;
    // imageFromUrl reports the same text as resource() for an empty URL, before any network work.
    registry().imageFromUrl("", nullptr, [&](const foundation::Error& e) { image.fail(e); });
    ASSERT_EQ(image.calls(), 1);
    EXPECT_EQ(image.error()->text, "参数为空");
}

TEST_F(ZorResourceManagerTest, ImageFromUrlDecodesTheCachedFile) {
    // The source JPEG is 20 by 10, so a width of 20 shows the downloaded bytes were decoded.
    const std::string jpeg = zvtest::makeJpeg(home.path() / "src.jpg", 20, 10).string();
    server.on("GET", "/photo",
              zvtest::FixtureReply::text(*foundation::FileManager::readFile(jpeg), "image/jpeg"));
    gfx::ImagePtr image;
    bool done = false;
    registry().imageFromUrl(
        server.url("/photo"),
        [&](gfx::ImagePtr i) {
            image = i;
            done = true;
        },
        nullptr);
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 20);
}

TEST_F(ZorResourceManagerTest, SandboxPathsAndCopies) {
    struct Case {
        ZorResourceType type;
        bool server;
        std::optional<std::string> extension;
        std::string directory;
        std::string suffix;
    };
    // The type picks image, audio or video. The server flag picks serverRes or localRes. The
    // extension becomes the suffix, and type 1 falls back to .jpg.
    const Case cases[] = {
        {1, true, std::nullopt, "image/serverRes", ".jpg"},
        {1, false, "png", "image/localRes", ".png"},
        {2, true, "amr", "audio/serverRes", ".amr"},
        {3, false, "mp4", "video/localRes", ".mp4"},
    };
    for (const auto& c : cases) {
        const auto path = registry().sanboxPath(c.type, c.server, c.extension);
        ASSERT_TRUE(path);
        EXPECT_NE(path->find("/ZorCache/" + c.directory + "/"), std::string::npos) << *path;
        EXPECT_TRUE(path->ends_with(c.suffix)) << *path;
    }
    // Type 4 has no directory, so no path is returned.
    EXPECT_FALSE(registry().sanboxPath(4, true, "x"));

    const auto copy = registry().copyFileToSanbox(writeFile("clip.mp4", "clip"), 3, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(foundation::FileManager::readFile(*copy), "clip");
    // copyFileToSanbox returns no path when the source file is missing.
    EXPECT_FALSE(registry().copyFileToSanbox((home.path() / "none.mp4").string(), 3, false));
}

}  // namespace
