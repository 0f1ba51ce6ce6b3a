/*
 * Tests for cache measuring and clearing against real directories. SetUp writes four files of
 * distinct sizes: a 10-byte temp file, a 20-byte image file, a 30-byte story file and a 1000-byte
 * file in a subdirectory. It also stores one image in the shared image cache. SparingCleaner
 * returns `spared` from `getFilterList`, so the story file is neither counted nor deleted. The
 * tests cover several ordering rules: a second measurement is dropped while one runs, `clear`
 * measures before it deletes, and a clear issued during a running measurement is ignored. TearDown
 * empties the memory cache and waits for queued disk work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/ZVCacheClear.h"
#include "app/ZVDirectoryManager.h"
#include "media/ZorResourceManager.h"
#include "platform/kits/imagecache/ImageCache.h"
#include "story/Story.h"
#include "story/StoryManager.h"
#include "story/StoryScene.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// A cleaner whose unsent stories use the given files.
class SparingCleaner : public ZVCacheClear {
  public:
    // Paths in this list are excluded from both the size total and deletion.
    std::vector<std::string> spared;
    std::vector<std::string> getFilterList() const override { return spared; }
};

class CacheClearTest : public zvtest::PlatformTest {
  protected:
    // Distinct sizes let a total show which files were counted. For example, 10+20 means only the
    // temp file and the image file.
    void SetUp() override {
        temp = dirs.getAppTempDirectory() + "a.tmp";
        image = dirs.imageCacheDirectory(true) + "b.jpg";
        story = dirs.imageCacheDirectory(false) + "story.jpg";
        nested = dirs.tmpCacheDirectory() + "sub/deep.bin";
        write(temp, 10);
        write(image, 20);
        write(story, 30);
        write(nested, 1000);
        cleaner = std::make_shared<SparingCleaner>();
        cleaner->spared = {story};
        auto& cache = kits::ImageCache::sharedImageCache();
        // This one image gives the image cache disk content for clearing and a memory entry whose
        // survival can be checked.
        cache.storeImage(gfx::Image::withColor(gfx::Color::red()), "12345", "http://img/x");
    }
    void TearDown() override {
        auto& cache = kits::ImageCache::sharedImageCache();
        cache.clearMemory();
        cache.diskSize();  // waits for the queued disk work before the home goes
    }

    // Parent directories are created first so that sub/deep.bin can be written. The file holds
    // `bytes` copies of 'x', so its size equals `bytes`.
    static void write(const std::string& path, std::size_t bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << std::string(bytes, 'x');
    }

    ZVDirectoryManager& dirs = ZVDirectoryManager::sharedDirectoryManager();
    std::string temp, image, story, nested;
    std::shared_ptr<SparingCleaner> cleaner;
};

// The second call is made while the first is still running. The 1'000'000 offset would expose it
// if it were answered. The story's 30 bytes and the nested 1000 bytes are absent from the expected
// total.
TEST_F(CacheClearTest, CountsDirectFilesAndTheImageCacheButNotStoriesOrSubdirectories) {
    std::vector<std::uint64_t> totals;
    cleaner->caclulateCacheSize([&](std::uint64_t t) { totals.push_back(t); });
    cleaner->caclulateCacheSize([&](std::uint64_t t) { totals.push_back(t + 1'000'000); });
    EXPECT_TRUE(cleaner->isCalcing());
    ASSERT_TRUE(time.waitFor([&] { return !totals.empty(); }));
    // Running until idle after the first answer gives a dropped call time to report before the
    // list is compared.
    time.runUntilIdle();
    EXPECT_EQ(totals, (std::vector<std::uint64_t>{10 + 20 + 5})) << "the second call was dropped";
    EXPECT_TRUE(cleaner->hasCalc());
    EXPECT_FALSE(cleaner->isCalcing());
    auto files = cleaner->fileArray();
    // Sorted because only the set of files is checked, not their order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{temp, image}));
}

// The single `done` count shows the completion runs once. The story file and the nested file
// survive, and the image cache's disk size drops to zero.
TEST_F(CacheClearTest, ClearMeasuresFirstThenDeletesOnce) {
    int done = 0;
    cleaner->clear([&] { ++done; });
    ASSERT_TRUE(time.waitFor([&] { return done > 0; }));
    time.runUntilIdle();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(image));
    EXPECT_TRUE(fs::exists(story)) << "an unsent story still needs it";
    EXPECT_TRUE(fs::exists(nested)) << "subdirectories are not cache";
    EXPECT_EQ(kits::ImageCache::sharedImageCache().diskSize(), 0u);
    EXPECT_TRUE(kits::ImageCache::sharedImageCache().imageFromMemoryCache("http://img/x"))
        << "the memory cache is left alone";
    EXPECT_EQ(cleaner->fileArray().size(), 2u) << "still lists what it deleted";
    EXPECT_FALSE(cleaner->isDeleting());

    // The static `clearMemoryCache` is the only step here that empties the image cache's memory.
    ZVCacheClear::clearMemoryCache();
    EXPECT_FALSE(kits::ImageCache::sharedImageCache().imageFromMemoryCache("http://img/x"));
}

TEST_F(CacheClearTest, TheStoryQueueSparesTheFilesOfItsUnsentStories) {
    // The app's own cleaner and story queue: a picture of an unsent story,
    // registered in the media registry, survives; the rest goes.
    StoryManager::resetSharedStoryManagerForTesting();
    auto& registry = ZorResourceManager::sharedInstance();
    registry.recovery();
    const std::string picture = *registry.sanboxPath(1, false, "jpg");
    write(picture, 40);
    const auto url = registry.addResource(picture, 1);
    ASSERT_TRUE(url);
    auto unsent = StoryManager::sharedStoryManager().newStory();
    std::dynamic_pointer_cast<ImageStoryScene>(unsent->newScene(1))->imageUrl = *url;
    time.runUntilIdle();

    // The real cleaner is used instead of SparingCleaner, so its own `getFilterList` decides what
    // is spared. Nothing spares temp or story.jpg in this test.
    auto real = std::make_shared<ZVCacheClear>();
    int done = 0;
    real->clear([&] { ++done; });
    ASSERT_TRUE(time.waitFor([&] { return done > 0; }));
    time.runUntilIdle();
    EXPECT_TRUE(fs::exists(picture)) << "the unsent story still needs it";
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(story));
    // Resetting again keeps the unsent story out of later tests.
    StoryManager::resetSharedStoryManagerForTesting();
}

// `clear` is called while a measurement is running and is ignored: its callback never runs and
// temp remains.
TEST_F(CacheClearTest, ClearWhileTheFirstCalculationRunsIsDropped) {
    int measured = 0, cleared = 0;
    cleaner->caclulateCacheSize([&](std::uint64_t) { ++measured; });
    cleaner->clear([&] { ++cleared; });
    ASSERT_TRUE(time.waitFor([&] { return measured > 0; }));
    time.runUntilIdle();
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(fs::exists(temp));
}

TEST_F(CacheClearTest, DeletionAndANewCalculationTakeTurns) {
    std::optional<std::uint64_t> first;
    cleaner->caclulateCacheSize([&](std::uint64_t t) { first = t; });
    ASSERT_TRUE(time.waitFor([&] { return first.has_value(); }));

    // Deleting, then measuring again at once: the deletion works on the list
    // it was given, and the new walk runs after it.
    int cleared = 0;
    std::optional<std::uint64_t> second;
    // Deletion works on the list from the first walk. The walk that follows finds nothing left, so
    // the total is 0 and the list is empty.
    cleaner->clearCache([&] { ++cleared; });
    cleaner->caclulateCacheSize([&](std::uint64_t t) { second = t; });
    ASSERT_TRUE(time.waitFor([&] { return cleared > 0 && second.has_value(); }));
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(image));
    EXPECT_EQ(*second, 0u);
    EXPECT_TRUE(cleaner->fileArray().empty());
}

}  // namespace
