/*
 * Checks the paths the shared directory manager builds under the test home's Documents directory:
 * the exact strings, which getters create their directory when called, and which only name a file.
 * It also covers how the remix subtree follows an injectable current-user-id provider, and that
 * the provider is called outside the manager's lock. Further tests cover the rejection of message
 * user ids, the two placeholder forms for stored paths, unique cache file names with a removed
 * cache being recreated, and the order of clearable directories. The manager is a process-wide
 * singleton, so the fixture clears the provider after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>

#include "app/ZVDirectoryManager.h"
#include "app/ZVUUID.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// D is the Documents path under the temporary home supplied by PlatformTest; every expected string
// below is built from it.
class DirectoryManagerTest : public zvtest::PlatformTest {
  protected:
    // Clearing the provider keeps one test's user id from leaking into the singleton used by the
    // next test.
    void TearDown() override { dirs.setCurrentUserIdProvider(nullptr); }
    ZVDirectoryManager& dirs = ZVDirectoryManager::sharedDirectoryManager();
    std::string D = (home.path() / "Documents").string();
};

TEST_F(DirectoryManagerTest, TreeUnderTheDocumentsDirectory) {
    EXPECT_EQ(dirs.getAppDocumentDirectory(), D) << "no trailing slash";
    // Every getter in the array runs when the array is built. makesDirectory marks getters
    // expected to have created their directory as a side effect of that call.
    const struct {
        std::string path;
        std::string expected;
        bool makesDirectory;
    } cases[] = {
        {dirs.getUserDirectory(), D + "/User/", true},
        {dirs.getDefaultUserInfoPath(), D + "/User/MyUserInfo.data", false},
        {dirs.getAppTempDirectory(), D + "/Temp/", true},
        {dirs.getDataDirectory(), D + "/Data/", true},
        {dirs.getUserDataDirectory(), D + "/Data/", true},
        {dirs.getConfigFile(), D + "/Data/Config.data", false},
        {dirs.getZorResourceCacheFile(), D + "/Data/ZorCache.data", false},
        {dirs.getDraftArchivePath(), D + "/Data/DraftStories.data", false},
        {dirs.getDelieveredArchivePath(), D + "/Data/DelieveredStories.data", false},
        {dirs.getRecommendArchivePath(), D + "/Data/RecommendStories.data", false},
        {dirs.getDataMessageDirectory(), D + "/Data/Message/", true},
        {*dirs.getMessageDatabase("u1"), D + "/Data/Message/message_u1.data", false},
        {*dirs.getPostChannelDatabase("u1"), D + "/Data/Message/postchannel_u1.data", false},
        {*dirs.getMediaTaskListData("u1"), D + "/Data/Message/mediatask_u1.data", false},
        {dirs.getDataGoodsDirectory(), D + "/Data/Goods/", true},
        {*dirs.getGoodsDatabase(7), D + "/Data/Goods/goods_7.data", false},
        {dirs.getDataGoodsResourceTempDirectory(), D + "/Data/Goods/Resource/Temp/", true},
        {*dirs.getResourceDirForGoods(9), D + "/Data/Goods/Resource/9/", false},
        {dirs.imageCacheDirectory(true), D + "/ZorCache/image/serverRes/", true},
        {dirs.videoCacheDirectory(false), D + "/ZorCache/video/localRes/", true},
        {dirs.audioCacheDirectory(true), D + "/ZorCache/audio/serverRes/", true},
        {dirs.tmpCacheDirectory(), D + "/ZorCache/tmp/", true},
        {dirs.tmpNewFileWithName("a.pcm"), D + "/ZorCache/tmp/a.pcm", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        if (c.makesDirectory) {
            EXPECT_TRUE(fs::is_directory(c.path)) << c.path;
        }
    }
    // The resource directory for goods id 9 is only named, unlike the goods Temp resource
    // directory, so its existence here would mean the getter created it.
    EXPECT_FALSE(fs::exists(D + "/Data/Goods/Resource/9/")) << "goods media is not made";
    // Without a goods id, both goods getters return an empty optional rather than a path.
    EXPECT_FALSE(dirs.getGoodsDatabase(std::nullopt));
    EXPECT_FALSE(dirs.getResourceDirForGoods(std::nullopt));
}

TEST_F(DirectoryManagerTest, RemixDirectoryFollowsTheSignedInUser) {
    // With no provider installed, the user segment is 0, and a missing draft id also becomes 0,
    // giving Remix/0/0/.
    EXPECT_EQ(dirs.getDataRemixDirectory(), D + "/Data/Remix/0/");
    EXPECT_EQ(dirs.getUserDataRemixDirectoryForDraftId(std::nullopt), D + "/Data/Remix/0/0/");
    std::optional<std::int64_t> uid = 42;
    // The lambda captures uid by reference, so resetting uid later changes what the provider
    // returns without installing a new provider.
    dirs.setCurrentUserIdProvider([&] { return uid; });
    EXPECT_EQ(dirs.getRemixDatabase(), D + "/Data/Remix/42/remix.data");
    EXPECT_EQ(dirs.getUserDataRemixDirectoryForDraftId(5), D + "/Data/Remix/42/5/");
    EXPECT_TRUE(fs::is_directory(D + "/Data/Remix/42/5/"));
    // A provider that yields no id gives Remix/ itself rather than Remix/0/, so having no provider
    // and a provider without an id are handled differently.
    uid.reset();
    EXPECT_EQ(dirs.getDataRemixDirectory(), D + "/Data/Remix/");
}

// The account manager's provider reaches into the account manager, whose
// first use installs a provider: asking the provider under the directory
// manager's lock would order the two managers' locks both ways.
TEST_F(DirectoryManagerTest, ProviderIsAskedWithoutTheDirectoryLock) {
    // The running provider installs a replacement from another thread and waits up to five seconds
    // for it. If the manager held its lock while asking the provider, the install would block
    // until the wait timed out.
    dirs.setCurrentUserIdProvider([this]() -> std::optional<std::int64_t> {
        auto install = std::async(std::launch::async, [this] {
            dirs.setCurrentUserIdProvider([] { return std::optional<std::int64_t>(8); });
        });
        EXPECT_EQ(install.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "installing a provider waited for the running one";
        return 7;
    });
    // The first call is answered by the running provider with 7. By the time it returns, the
    // replacement is installed, so the second call gets 8.
    EXPECT_EQ(dirs.getDataRemixDirectory(), D + "/Data/Remix/7/");
    EXPECT_EQ(dirs.getDataRemixDirectory(), D + "/Data/Remix/8/");
}

TEST_F(DirectoryManagerTest, MessageUserIdNeverLeadsOutOfTheMessageDirectory) {
    // The rejected ids cover empty, path separators, dot-dot anywhere in the id, control
    // characters and a non-ASCII letter.
    const char* rejected[] = {"", "../x", "a/b", "..", "a..b", "tab\there", "new\nline", "é"};
    for (const char* id : rejected) {
        EXPECT_FALSE(dirs.getMessageDatabase(std::string(id))) << id;
        EXPECT_FALSE(dirs.getPostChannelDatabase(std::string(id))) << id;
        EXPECT_FALSE(dirs.getMediaTaskListData(std::string(id))) << id;
    }
    EXPECT_FALSE(dirs.getMessageDatabase(std::nullopt));
    // A single dot between other characters is accepted even though a..b is not, and hyphens and
    // underscores pass as well.
    EXPECT_TRUE(dirs.getMessageDatabase(std::string("5f1a2b.c-d_e")));
}

TEST_F(DirectoryManagerTest, StoredPathsRoundTripWithEitherPlaceholder) {
    const std::string abs = dirs.imageCacheDirectory(true) + "A.jpg";
    // The stored form keeps a double slash after the placeholder, and fullPath must turn exactly
    // that string back into abs.
    const auto stored = ZVDirectoryManager::relatedPath(abs);
    EXPECT_EQ(*stored, "%@document//ZorCache/image/serverRes/A.jpg");
    EXPECT_EQ(ZVDirectoryManager::fullPath(stored), abs);

    // kResourcePlaceholder stores a different marker (docment), so fullPath with the default
    // placeholder leaves such a value untouched.
    const auto registry =
        ZVDirectoryManager::relatedPath(abs, ZVDirectoryManager::kResourcePlaceholder);
    EXPECT_EQ(*registry, "%@docment//ZorCache/image/serverRes/A.jpg");
    EXPECT_EQ(ZVDirectoryManager::fullPath(registry, ZVDirectoryManager::kResourcePlaceholder),
              abs);
    EXPECT_EQ(ZVDirectoryManager::fullPath(registry), registry) << "placeholders do not mix";

    // Paths outside Documents pass through both directions unchanged, while empty input yields an
    // empty optional.
    EXPECT_EQ(ZVDirectoryManager::relatedPath(std::string("/elsewhere/a")), "/elsewhere/a");
    EXPECT_EQ(ZVDirectoryManager::fullPath(std::string("/elsewhere/a")), "/elsewhere/a");
    EXPECT_FALSE(ZVDirectoryManager::relatedPath(std::string()));
    EXPECT_FALSE(ZVDirectoryManager::fullPath(std::nullopt));
}

TEST_F(DirectoryManagerTest, NewFilesAreUniqueAndCacheIsRepaired) {
    // New file names are uppercase UUIDs carrying the type's extension; the call names the file
    // but does not create it.
    const std::string a = dirs.imageCacheNewFile(true);
    const std::string b = dirs.imageCacheNewFile(true);
    EXPECT_NE(a, b);
    const std::regex image(
        D + "/ZorCache/image/serverRes/[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.jpg");
    EXPECT_TRUE(std::regex_match(a, image)) << a;
    EXPECT_TRUE(dirs.videoCacheNewFile(false).ends_with(".mp4"));
    EXPECT_TRUE(dirs.audioCacheNewFile(true, "amr").ends_with(".amr"));
    EXPECT_TRUE(dirs.tmpNewFile().ends_with(".tmp"));
    EXPECT_FALSE(fs::exists(a));

    // After the whole cache tree is removed, asking for a cache directory creates it again, so
    // getters repair missing directories on demand.
    ZVDirectoryManager::removeDirAndFile(dirs.getZorCacheDirectory());
    EXPECT_FALSE(fs::exists(D + "/ZorCache"));
    EXPECT_TRUE(fs::is_directory(dirs.audioCacheDirectory(false)));
    ZVDirectoryManager::removeDirAndFile(D + "/nothing-here");  // no failure
}

TEST_F(DirectoryManagerTest, ClearableDirectoriesInOrder) {
    // EXPECT_EQ checks the order too: Temp, then server resources for image, audio and video, then
    // local resources in the same order, then tmp.
    const std::vector<std::string> expected = {
        D + "/Temp/",
        D + "/ZorCache/image/serverRes/",
        D + "/ZorCache/audio/serverRes/",
        D + "/ZorCache/video/serverRes/",
        D + "/ZorCache/image/localRes/",
        D + "/ZorCache/audio/localRes/",
        D + "/ZorCache/video/localRes/",
        D + "/ZorCache/tmp/",
    };
    EXPECT_EQ(dirs.getDirectoryListCanClearNeedFilter(), expected);
    for (const auto& d : expected) EXPECT_TRUE(fs::is_directory(d)) << d;
}

// Each UUID must match the uppercase hex pattern, and 100 draws into a set catch any repeat.
TEST(ZVUUIDTest, UpperCaseAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = ZVUUID::CreateUUID();
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
