/*
 * Tests ImageManager loading pictures through an ImageCache and an ImageDownloader, from the
 * fixture server or from file URLs. The tests cover where each result came from, which failures
 * are remembered and refused, progress, shared downloads, cancellation, priority, the memory cost
 * limit, and ImageLoadTarget. start begins a load whose callbacks write into a heap Load record,
 * load waits for its first completion, and settle lets earlier pending work finish by completing
 * one more load.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/foundation/FileManager.h"
#include "platform/http/HttpError.h"
#include "platform/kits/imagecache/ImageLoadTarget.h"
#include "platform/kits/imagecache/ImageManager.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kits::ImageCacheType;

// PNG bytes of a w × h picture; noise makes them large (they barely compress).
std::string pngBytes(int w, int h, bool noise = false) {
    gfx::PixelBuffer pixels(w, h);
    // Fixed seed, so the noisy bytes and their size are the same on every run; the OR keeps the
    // top byte at 0xff as in the solid colour.
    std::mt19937 gen(3);
    for (auto& p : pixels.pixels) p = noise ? (gen() | 0xff000000u) : 0xff336699u;
    auto data = gfx::Image::fromPixels(std::move(pixels))->pngData();
    return {data->begin(), data->end()};
}

// Everything one load reported: progress holds (received, expected) pairs in arrival order, and
// completions counts calls so a missing or repeated completion is visible.
struct Load {
    gfx::ImagePtr image;
    std::optional<foundation::Error> error;
    ImageCacheType type = ImageCacheType::None;
    std::string url;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    int completions = 0;
    // Kept so a test can cancel the load.
    std::shared_ptr<kits::ImageLoadOperation> op;
};

class ImageManagerTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override {
        server.start();
        server.on("GET", "/a.png", zvtest::FixtureReply::text(pngBytes(8, 6), "image/png"));
    }

    std::unique_ptr<Load> start(const std::string& url, unsigned options = 0) {
        // On the heap so the pointer the callbacks capture stays valid when the unique_ptr is
        // returned to the caller.
        auto load = std::make_unique<Load>();
        Load* l = load.get();
        l->op = manager.loadImage(
            url, options, [l](std::int64_t r, std::int64_t e) { l->progress.emplace_back(r, e); },
            [l](gfx::ImagePtr image, const std::optional<foundation::Error>& error,
                ImageCacheType type, const std::string& u) {
                ++l->completions;
                l->image = image;
                l->error = error;
                l->type = type;
                l->url = u;
            });
        return load;
    }

    std::unique_ptr<Load> load(const std::string& url, unsigned options = 0) {
        auto l = start(url, options);
        // On timeout the failure names the URL, and the record is still returned with zero
        // completions.
        EXPECT_TRUE(time.waitFor([&] { return l->completions > 0; })) << url;
        return l;
    }

    // A later load of another URL has ended: whatever was due before has come.
    void settle() {
        // The handler is set on every call, and the retry option keeps a remembered failure of
        // this URL from cutting the load short.
        server.on("GET", "/settle.png", zvtest::FixtureReply::text(pngBytes(1, 1), "image/png"));
        load(server.url("/settle.png"), kits::kImageRetryFailed);
        // Runs any completions still queued on the main queue after the settle load has ended.
        time.runUntilIdle();
    }

    zvtest::FixtureServer server;
    // Made before the manager and gone after it, as it asks.
    kits::ImageCache cache{"test"};
    kits::ImageDownloader downloader;
    kits::ImageManager manager{cache, downloader};
};

TEST_F(ImageManagerTest, NetworkThenMemoryThenDisk) {
    const std::string url = server.url("/a.png");
    auto first = load(url);
    ASSERT_TRUE(first->image);
    EXPECT_FALSE(first->error);
    // A fresh download reports None as its cache type.
    EXPECT_EQ(first->type, ImageCacheType::None);
    EXPECT_EQ(first->url, url);
    EXPECT_EQ(first->image->pixelWidth(), 8);

    // From here the picture must come from memory, then from disk once memory is cleared, then
    // from memory again, and the server is asked only once.
    EXPECT_EQ(load(url)->type, ImageCacheType::Memory);
    cache.clearMemory();
    auto fromDisk = load(url);
    EXPECT_EQ(fromDisk->type, ImageCacheType::Disk);
    ASSERT_TRUE(fromDisk->image);
    EXPECT_EQ(fromDisk->image->pixelHeight(), 6);
    EXPECT_EQ(load(url)->type, ImageCacheType::Memory);
    EXPECT_EQ(server.requests("/a.png").size(), 1u);

    // The disk cache lives under the app home's caches.
    EXPECT_EQ(cache.diskCachePath().parent_path(), home.path() / "Library/Caches");
    EXPECT_TRUE(foundation::FileManager::fileExists(cache.cachePathForKey(url)));
    // The disk size equals the downloaded byte count of this one picture.
    EXPECT_EQ(cache.diskSize(), pngBytes(8, 6).size());

    bool cleared = false;
    // The clear's completion must come on the main thread.
    cache.clearDisk([&] {
        EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
        cleared = true;
    });
    ASSERT_TRUE(time.waitFor([&] { return cleared; }));
    EXPECT_EQ(cache.diskSize(), 0u);
    cache.clearMemory();
    // With both caches empty, the load goes back to the network and the server sees a second
    // request.
    EXPECT_EQ(load(url)->type, ImageCacheType::None);
    EXPECT_EQ(server.requests("/a.png").size(), 2u);
}

TEST_F(ImageManagerTest, CompletionNeverRunsInsideTheCall) {
    const std::string url = server.url("/a.png");
    load(url);
    auto hit = start(url);
    // Even a memory hit is not delivered inside loadImage; it arrives only once the queue runs.
    EXPECT_EQ(hit->completions, 0);
    time.runUntilIdle();
    EXPECT_EQ(hit->type, ImageCacheType::Memory);
}

TEST_F(ImageManagerTest, FailedUrlIsRetriedOnlyWithTheOption) {
    // The first fetch gets a 404, and the retry later in the test gets a real picture.
    server.once("GET", "/late.png", zvtest::FixtureReply::text("missing", "text/plain", 404));
    server.on("GET", "/late.png", zvtest::FixtureReply::text(pngBytes(4, 4), "image/png"));
    const std::string url = server.url("/late.png");

    auto failed = load(url);
    EXPECT_FALSE(failed->image);
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->code, http::kErrorBadServerResponse);
    EXPECT_EQ(failed->error->httpStatus, 404);
    EXPECT_TRUE(manager.isFailedUrl(url));

    // Refused from the failed list with its own code, without asking the server.
    auto refused = load(url);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, kits::kImageErrorFailedBefore);
    EXPECT_EQ(server.requests("/late.png").size(), 1u) << "not asked again";

    // A retry that succeeds also drops the URL from the failed list.
    auto retried = load(url, kits::kImageRetryFailed);
    EXPECT_TRUE(retried->image);
    EXPECT_FALSE(retried->error);
    EXPECT_FALSE(manager.isFailedUrl(url));
    EXPECT_EQ(server.requests("/late.png").size(), 2u);
}

TEST_F(ImageManagerTest, OnlyLastingFailuresAreRemembered) {
    server.on("GET", "/text.png", zvtest::FixtureReply::text("not a picture", "image/png"));
    // remembered tells whether the URL ends up on the failed list. A reply that can't be decoded,
    // an error status and an unsupported scheme are remembered. A refused connection and an
    // unparsable URL are not.
    struct Case {
        std::string url;
        long code;
        bool remembered;
    };
    const Case cases[] = {
        {server.url("/text.png"), kits::kImageErrorUndecodable, true},
        {server.url("/gone.png"), http::kErrorBadServerResponse, true},
        {"http://127.0.0.1:1/closed.png", http::kErrorCannotConnectToHost, false},
        {"ftp://127.0.0.1/a.png", http::kErrorUnsupportedUrl, true},
        {"no url at all", http::kErrorBadUrl, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto l = load(c.url);
        EXPECT_FALSE(l->image);
        ASSERT_TRUE(l->error);
        EXPECT_EQ(l->error->code, c.code);
        EXPECT_EQ(manager.isFailedUrl(c.url), c.remembered);
    }
}

TEST_F(ImageManagerTest, ProgressReachesTheExpectedBytes) {
    // Noisy pixels keep the PNG large, so the body is not tiny.
    const std::string big = pngBytes(256, 256, true);
    server.on("GET", "/big.png", zvtest::FixtureReply::text(big, "image/png"));
    auto l = load(server.url("/big.png"));
    ASSERT_TRUE(l->image);
    ASSERT_FALSE(l->progress.empty());
    // Received bytes never go down, and the last report must be exactly (size, size).
    for (std::size_t i = 1; i < l->progress.size(); ++i)
        EXPECT_GE(l->progress[i].first, l->progress[i - 1].first);
    const auto size = static_cast<std::int64_t>(big.size());
    EXPECT_EQ(l->progress.back(), std::make_pair(size, size));
}

TEST_F(ImageManagerTest, LoadsOfOneUrlShareADownloadAndCancelAlone) {
    const std::string url = server.url("/a.png");
    // Suspended so neither load can begin downloading before one of them is cancelled.
    downloader.setSuspended(true);
    auto cancelled = start(url);
    auto kept = start(url);
    cache.diskSize();  // both have missed the disk and wait for the one download
    // Cancelling one load must not stop the shared download: the other gets its image, and the
    // server sees one request.
    cancelled->op->cancel();
    downloader.setSuspended(false);
    ASSERT_TRUE(time.waitFor([&] { return kept->completions > 0; }));
    EXPECT_TRUE(kept->image);
    settle();
    // Checked after settle so a late completion of the cancelled load would have had time to
    // arrive.
    EXPECT_EQ(cancelled->completions, 0);
    EXPECT_EQ(server.requests("/a.png").size(), 1u);
}

TEST_F(ImageManagerTest, CancelledLoadReportsNothing) {
    zvtest::FixtureReply stalled = zvtest::FixtureReply::text(pngBytes(64, 64, true), "image/png");
    // Some bytes arrive, so progress starts, and then the reply stalls until released.
    stalled.stallAfterBytes = 1000;
    server.on("GET", "/slow.png", stalled);
    auto l = start(server.url("/slow.png"));
    ASSERT_TRUE(time.waitFor([&] { return !l->progress.empty(); }));
    l->op->cancel();
    EXPECT_TRUE(l->op->isCancelled());
    const auto progressAtCancel = l->progress.size();
    // Released only after cancelling; the rest of the download must add no progress, no completion
    // and no failed mark.
    server.releaseStalled();
    settle();
    EXPECT_EQ(l->completions, 0);
    EXPECT_EQ(l->progress.size(), progressAtCancel);
    EXPECT_FALSE(manager.isFailedUrl(server.url("/slow.png")));
}

TEST_F(ImageManagerTest, LowPriorityWaitsForOtherLoads) {
    server.on("GET", "/low.png", zvtest::FixtureReply::text(pngBytes(2, 2), "image/png"));
    server.on("GET", "/normal.png", zvtest::FixtureReply::text(pngBytes(3, 3), "image/png"));
    // One download at a time, held back until both loads are queued. The normal load must be
    // fetched first even though the low-priority one started earlier.
    downloader.setMaxConcurrentDownloads(1);
    downloader.setSuspended(true);
    auto low = start(server.url("/low.png"), kits::kImageLowPriority);
    auto normal = start(server.url("/normal.png"));
    // Both are waiting in the download queue once the disk has said no.
    cache.diskSize();
    downloader.setSuspended(false);
    ASSERT_TRUE(time.waitFor([&] { return low->completions > 0 && normal->completions > 0; }));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/normal.png");
    EXPECT_EQ(requests[1].path, "/low.png");
}

TEST_F(ImageManagerTest, FileUrlsAreReadButNotCopiedToDisk) {
    auto path = home.path() / "Documents" / "photo.png";
    // A local file, read back through a file URL.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(path, pngBytes(7, 7)));
    const std::string url = "file://" + path.string();
    auto l = load(url);
    ASSERT_TRUE(l->image);
    // The first read reports None, a second comes from memory, and nothing is written to the disk
    // cache.
    EXPECT_EQ(l->type, ImageCacheType::None);
    EXPECT_EQ(load(url)->type, ImageCacheType::Memory);
    EXPECT_EQ(cache.diskSize(), 0u);

    auto missing = load("file://" + (home.path() / "none.png").string());
    ASSERT_TRUE(missing->error);
    // A missing file gives kImageErrorNoFile.
    EXPECT_EQ(missing->error->code, kits::kImageErrorNoFile);
}

TEST_F(ImageManagerTest, MemoryKeepsTheMostRecentWithinItsCost) {
    // A picture side pixels wide and one pixel high.
    auto image = [](int side) { return gfx::Image::withColor(gfx::Color(), {double(side), 1}); };
    // The limit fits two of the 10-wide pictures but not three, as the checks below show.
    cache.setMaxMemoryCost(2 * (10 * 4 + 1));
    cache.storeImage(image(10), {}, "a");
    cache.storeImage(image(10), {}, "b");
    EXPECT_TRUE(cache.imageFromMemoryCache("a"));  // now "b" is the least recent
    // Storing a third picture evicts the least recently used one, "b", and keeps "a" because it
    // was just read.
    cache.storeImage(image(10), {}, "c");
    EXPECT_TRUE(cache.imageFromMemoryCache("a"));
    EXPECT_FALSE(cache.imageFromMemoryCache("b"));
    EXPECT_TRUE(cache.imageFromMemoryCache("c"));
    // One image over the whole limit still stays, alone.
    cache.storeImage(image(100), {}, "huge");
    EXPECT_TRUE(cache.imageFromMemoryCache("huge"));
    EXPECT_FALSE(cache.imageFromMemoryCache("a"));
}

TEST_F(ImageManagerTest, TargetShowsPlaceholderThenImageAndCancelsOnReuse) {
    std::vector<gfx::ImagePtr> shown;
    // The target's callback records every image it shows, in order.
    kits::ImageLoadTarget target([&](gfx::ImagePtr image) { shown.push_back(image); }, manager);
    auto placeholder = gfx::Image::withColor(gfx::Color(), {1, 1});

    zvtest::FixtureReply stalled = zvtest::FixtureReply::text(pngBytes(5, 5), "image/png");
    // The whole reply stalls, so old.png can't arrive before the target is reused; waiting for the
    // request makes sure its download has really started.
    stalled.stall = true;
    server.on("GET", "/old.png", stalled);
    int oldCompletions = 0;
    target.setImage(
        server.url("/old.png"), placeholder, 0, nullptr,
        [&](gfx::ImagePtr, const auto&, ImageCacheType, const std::string&) { ++oldCompletions; });
    // The placeholder is shown at once, inside setImage.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], placeholder);
    ASSERT_TRUE(server.waitForRequests(1));

    // Reused for another picture before the first arrived.
    gfx::ImagePtr shownAtCompletion;
    bool done = false;
    // Reusing the target drops the old load: its completion never runs, and the new completion
    // sees its image already shown.
    target.setImage(server.url("/a.png"), placeholder, kits::kImageRetryFailed, nullptr,
                    [&](gfx::ImagePtr image, const auto&, ImageCacheType, const std::string&) {
                        shownAtCompletion = shown.back();
                        EXPECT_EQ(image, shownAtCompletion);
                        done = true;
                    });
    server.releaseStalled();
    ASSERT_TRUE(time.waitFor([&] { return done; }));
    settle();
    EXPECT_EQ(oldCompletions, 0);
    // The old picture is never shown, even after its reply is released.
    ASSERT_EQ(shown.size(), 3u);  // placeholder, placeholder, the image
    EXPECT_EQ(shown[2]->pixelWidth(), 8);

    // A failure leaves the placeholder.
    done = false;
    // No handler is registered for this path, so the load fails.
    target.setImage(
        server.url("/nothing.png"), placeholder, 0, nullptr,
        [&](gfx::ImagePtr image, const auto& error, ImageCacheType, const std::string&) {
            EXPECT_FALSE(image);
            EXPECT_TRUE(error);
            done = true;
        });
    ASSERT_TRUE(time.waitFor([&] { return done; }));
    EXPECT_EQ(shown.back(), placeholder);
}

}  // namespace
