/*
 * Tests the key-value store returned by UserDefaults::standard(). Absent keys read as zero values,
 * and each setter writes the JSON file under the fixture's home straight away, so a new store over
 * the same home reads the values back. Values convert between kinds. Opening another TempHome
 * switches the store to an empty file, and the first home's values return once it goes away. A
 * damaged file is kept beside the path with a .unreadable suffix, and setters on several threads
 * all reach the file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

using foundation::FileManager;
using foundation::UserDefaults;

class UserDefaultsTest : public zvtest::PlatformTest {
  protected:
    // Bound to the shared store, so its writes are what a fresh UserDefaults constructed later
    // reads from disk.
    UserDefaults& defaults = UserDefaults::standard();
};

TEST_F(UserDefaultsTest, AbsentKeysReadAsZeroValues) {
    EXPECT_FALSE(defaults.boolForKey("hidden_new_user_guide"));
    EXPECT_EQ(defaults.integerForKey("n"), 0);
    EXPECT_EQ(defaults.doubleForKey("d"), 0.0);
    EXPECT_FALSE(defaults.stringForKey("s"));
    EXPECT_FALSE(defaults.hasKey("s"));
}

TEST_F(UserDefaultsTest, EveryChangeIsOnDiskAndSurvivesAReload) {
    defaults.setBool(true, "is_debug_env");
    defaults.setInteger(-42, "count");
    defaults.setDouble(2.5, "ratio");
    defaults.setString("文本", "name");
    defaults.setBool(true, "hidden_new_user_guide");
    // Setting a key and then removing it must leave nothing in the file, as checked below.
    defaults.removeObjectForKey("hidden_new_user_guide");

    // The file sits under Library/Preferences in the test home, named after the app identifier.
    const auto path = home.path() / "Library" / "Preferences" / "com.zorvel.app.json";
    EXPECT_EQ(defaults.filePath(), path);
    auto text = FileManager::readFile(path);
    ASSERT_TRUE(text);
    auto onDisk = nlohmann::json::parse(*text);
    EXPECT_EQ(onDisk["is_debug_env"], true);
    EXPECT_EQ(onDisk["count"], -42);
    EXPECT_FALSE(onDisk.contains("hidden_new_user_guide"));

    // A new store over the same home (a restart) reads the same values.
    UserDefaults restarted;
    EXPECT_TRUE(restarted.boolForKey("is_debug_env"));
    EXPECT_EQ(restarted.integerForKey("count"), -42);
    EXPECT_DOUBLE_EQ(restarted.doubleForKey("ratio"), 2.5);
    EXPECT_EQ(restarted.stringForKey("name"), "文本");
    EXPECT_FALSE(restarted.boolForKey("hidden_new_user_guide"));
    // A synchronize with nothing left to write still reports success.
    EXPECT_TRUE(restarted.synchronize());
}

TEST_F(UserDefaultsTest, ValuesConvertBetweenKinds) {
    defaults.setString("1", "flagAsText");
    defaults.setString("12abc", "numberAsText");
    defaults.setInteger(7, "number");
    EXPECT_TRUE(defaults.boolForKey("flagAsText"));
    // Only the leading digits are read, so "12abc" gives 12, the same rule as
    // foundation::intValue.
    EXPECT_EQ(defaults.integerForKey("numberAsText"), 12);
    EXPECT_EQ(defaults.stringForKey("number"), "7");
    // A non-zero stored integer reads as true.
    EXPECT_TRUE(defaults.boolForKey("number"));
}

TEST_F(UserDefaultsTest, AFreshHomeStartsEmptyAndTheOldHomeComesBack) {
    defaults.setBool(true, "flag");
    {
        // While this home exists the store reads and writes under it, so "flag" is missing here
        // and "elsewhere" is lost once it is gone.
        zvtest::TempHome other;
        EXPECT_FALSE(defaults.boolForKey("flag"));
        defaults.setBool(true, "elsewhere");
    }
    EXPECT_TRUE(defaults.boolForKey("flag"));
    EXPECT_FALSE(defaults.hasKey("elsewhere"));
}

// The damaged file is kept beside the new one, not replaced by the next change.
TEST_F(UserDefaultsTest, DamagedFileReadsAsEmptyAndIsKeptAside) {
    const auto path = defaults.filePath();
    // One text is cut-off JSON; the other is valid JSON that is not an object.
    for (const char* damaged : {"{\"flag\": tr", "[true]"}) {
        SCOPED_TRACE(damaged);
        ASSERT_TRUE(FileManager::writeAtomically(path, damaged));
        UserDefaults store;
        EXPECT_FALSE(store.boolForKey("flag"));
        // This write must leave the damaged text intact, because the loop expects it in the
        // .unreadable file afterwards.
        store.setInteger(1, "n");
        UserDefaults again;
        EXPECT_EQ(again.integerForKey("n"), 1);
        auto aside = path;
        aside += ".unreadable";
        EXPECT_EQ(FileManager::readFile(aside), damaged);
    }
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, this] {
            for (int i = 0; i < 10; ++i)
                defaults.setInteger(i, "k" + std::to_string(t) + "_" + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    UserDefaults reread;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(reread.integerForKey("k" + std::to_string(t) + "_" + std::to_string(i)), i);
}
