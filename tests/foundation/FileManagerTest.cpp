/*
 * Tests file helpers against the per-test home from PlatformTest. Standard directories are derived
 * from the current home on each call. A tree can be created, listed, sized and removed, and copy
 * and move refuse to overwrite. Atomic writes replace whole files and can narrow permissions to
 * the owner. An unreadable file is set aside next to itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/FileManager.h"
#include "tests/support/TestEnvironment.h"

using foundation::FileManager;
namespace fs = std::filesystem;

// Adds nothing to PlatformTest; its home is the fresh directory every test works in.
class FileManagerTest : public zvtest::PlatformTest {};

TEST_F(FileManagerTest, StandardDirectoriesLiveUnderTheCurrentHome) {
    EXPECT_EQ(FileManager::homeDirectory(), home.path());
    // Each directory exists once asked for, as the isDirectory checks show.
    const std::pair<fs::path, fs::path> dirs[] = {
        {FileManager::documentsDirectory(), home.path() / "Documents"},
        {FileManager::cachesDirectory(), home.path() / "Library" / "Caches"},
        {FileManager::preferencesDirectory(), home.path() / "Library" / "Preferences"},
        {FileManager::temporaryDirectory(), home.path() / "tmp"},
    };
    for (const auto& [got, expected] : dirs) {
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(FileManager::isDirectory(got)) << got;
    }
    {
        // A second TempHome changes the home while in scope, and the check after the block shows
        // the first one back.
        zvtest::TempHome other;  // the home is read on every call
        EXPECT_EQ(FileManager::documentsDirectory(), other.path() / "Documents");
    }
    EXPECT_EQ(FileManager::homeDirectory(), home.path());
}

TEST_F(FileManagerTest, DefaultHomeIsUnderTheUsersShareDirectory) {
    // Saved, unset and restored around the single call, so the rest of the run sees the fixture
    // home again.
    const std::string saved = std::getenv("ZORVEL_HOME");
    unsetenv("ZORVEL_HOME");
    const char* user = std::getenv("HOME");
    const fs::path got = FileManager::homeDirectory();
    setenv("ZORVEL_HOME", saved.c_str(), 1);
    // Only checked when HOME is set, since the default is built from it.
    if (user) {
        EXPECT_EQ(got, fs::path(user) / ".local" / "share" / "zorvel");
    }
}

TEST_F(FileManagerTest, CreateListSizeAndRemoveATree) {
    const fs::path root = home.path() / "a";
    ASSERT_TRUE(FileManager::createDirectory(root / "b" / "c"));
    ASSERT_TRUE(FileManager::writeAtomically(root / "one.bin", std::string(10, 'x')));
    ASSERT_TRUE(FileManager::writeAtomically(root / "b" / "two.bin", std::string(20, 'y')));
    ASSERT_TRUE(FileManager::writeAtomically(root / "b" / "c" / "three.bin", std::string(5, 'z')));

    // Lists direct children only, sorted by name; c and three.bin under b are not included.
    EXPECT_EQ(FileManager::contentsOfDirectory(root), (std::vector<std::string>{"b", "one.bin"}));
    EXPECT_EQ(FileManager::fileSize(root / "one.bin"), 10u);
    EXPECT_FALSE(FileManager::fileSize(root));  // a directory has no file size
    // Sizes are summed recursively: 10 + 20 + 5 = 35.
    EXPECT_EQ(FileManager::totalSize(root), 35u);
    EXPECT_EQ(FileManager::totalSize(root / "one.bin"), 10u);
    // A missing path gives size 0 and an empty listing, not an error.
    EXPECT_EQ(FileManager::totalSize(root / "missing"), 0u);
    EXPECT_TRUE(FileManager::contentsOfDirectory(root / "missing").empty());

    EXPECT_TRUE(FileManager::removeItem(root));
    EXPECT_FALSE(FileManager::fileExists(root));
    // Removing something that is already gone still reports success.
    EXPECT_TRUE(FileManager::removeItem(root));  // nothing there is fine
}

TEST_F(FileManagerTest, CopyAndMoveRefuseToOverwrite) {
    const fs::path a = home.path() / "a.txt";
    const fs::path b = home.path() / "b.txt";
    ASSERT_TRUE(FileManager::writeAtomically(a, "alpha"));
    ASSERT_TRUE(FileManager::copyItem(a, b));
    EXPECT_EQ(FileManager::readFile(b), "alpha");
    // An existing target makes both calls fail, and the source keeps its content.
    EXPECT_FALSE(FileManager::copyItem(a, b));
    EXPECT_FALSE(FileManager::moveItem(a, b));
    EXPECT_EQ(FileManager::readFile(a), "alpha");

    const fs::path dir = home.path() / "dir";
    ASSERT_TRUE(FileManager::writeAtomically(dir / "sub" / "f", "x"));
    // Directories are copied and moved with everything inside them.
    ASSERT_TRUE(FileManager::copyItem(dir, home.path() / "copy"));
    EXPECT_EQ(FileManager::readFile(home.path() / "copy" / "sub" / "f"), "x");
    ASSERT_TRUE(FileManager::moveItem(dir, home.path() / "moved"));
    EXPECT_FALSE(FileManager::fileExists(dir));
    EXPECT_EQ(FileManager::readFile(home.path() / "moved" / "sub" / "f"), "x");
    // Moving a missing source fails.
    EXPECT_FALSE(FileManager::moveItem(home.path() / "none", home.path() / "x"));
}

TEST_F(FileManagerTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    const fs::path f = home.path() / "deep" / "er" / "file.json";
    ASSERT_TRUE(FileManager::writeAtomically(f, std::string(4096, 'a')));
    // The 4096-byte file is replaced whole by five bytes, with no old bytes left behind.
    ASSERT_TRUE(FileManager::writeAtomically(f, "short"));
    EXPECT_EQ(FileManager::readFile(f), "short");
    // Only the target file remains in the folder, so no temporary file is left after the writes.
    EXPECT_EQ(FileManager::contentsOfDirectory(f.parent_path()),
              std::vector<std::string>{"file.json"});
    // Empty content is allowed and reads back as an empty string, unlike a missing file, which
    // reads as nothing.
    ASSERT_TRUE(FileManager::writeAtomically(f, ""));
    EXPECT_EQ(FileManager::readFile(f), "");
    EXPECT_FALSE(FileManager::readFile(home.path() / "missing"));
    // A directory in the way cannot be replaced by a file.
    EXPECT_FALSE(FileManager::writeAtomically(home.path() / "deep", "x"));
    EXPECT_TRUE(FileManager::isDirectory(home.path() / "deep"));
}

// A file holding a token or key is the owner's alone, also when it replaces
// one that was readable by others.
TEST_F(FileManagerTest, OwnerOnlyWritesGiveMode0600) {
    const fs::path f = home.path() / "secret.json";
    ASSERT_TRUE(FileManager::writeAtomically(f, "old"));
    // The old file is made readable by group and others so the rewrite has to narrow it.
    fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read);
    ASSERT_TRUE(FileManager::writeAtomically(f, "token", foundation::FileAccess::OwnerOnly));
    // Masked with perms::all so only the permission bits are compared.
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileManagerTest, AnUnreadableFileIsSetAsideBesideItself) {
    const fs::path f = home.path() / "store.json";
    const fs::path aside = home.path() / "store.json.unreadable";
    // With no file there is nothing to set aside, and no aside file is created.
    EXPECT_FALSE(FileManager::setAsideUnreadable(f));  // nothing there
    EXPECT_FALSE(FileManager::fileExists(aside));
    // On the second round the aside file is replaced by the newer damaged content.
    for (const char* bytes : {"first damage", "second damage"}) {
        ASSERT_TRUE(FileManager::writeAtomically(f, bytes));
        EXPECT_TRUE(FileManager::setAsideUnreadable(f));
        EXPECT_FALSE(FileManager::fileExists(f));
        EXPECT_EQ(FileManager::readFile(aside), bytes);
    }
}
