/*
 * Exercises the keyed archive by building ArchiveObject trees, writing them out with
 * KeyedArchiver, and reading them back with KeyedUnarchiver, either from an in-memory string or
 * from a file under the test's home directory. The fixture gives each test a path inside
 * Documents/Data. It also clears the before-rename hook on teardown, so a hook armed by one test
 * cannot reach the next. The tests cover round trips of every value kind, defaults for missing
 * keys, conversion between kinds, refusal of damaged input, and keeping the old file when a save
 * is cut off before its rename.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "tests/support/TestEnvironment.h"

using foundation::ArchiveObject;
using foundation::ArchiveValue;
using foundation::Bytes;
using foundation::FileManager;
using foundation::KeyedArchiver;
using foundation::KeyedUnarchiver;

namespace {

// Builds a small three-key object so that separate saves can be told apart by deviceId and
// noReadNotifyCount; the bool is always true.
ArchiveObject config(const std::string& deviceId, std::int64_t unread) {
    ArchiveObject o("ZVConfigModel");
    o.encodeString(deviceId, "deviceId");
    o.encodeInt64(unread, "noReadNotifyCount");
    o.encodeBool(true, "isServerControlOpen");
    return o;
}

class KeyedArchiveTest : public zvtest::PlatformTest {
  protected:
    // Runs after every test, so a test that stops early, such as at a failed ASSERT that returns
    // from its body, cannot leave the hook armed for later tests.
    void TearDown() override { foundation::testing::setBeforeRenameHook(nullptr); }
    // Each call derives the path from home, so every test reads and writes its own Config.data
    // beneath the fixture's home directory.
    std::filesystem::path file() const {
        return home.path() / "Documents" / "Data" / "Config.data";
    }
};

}  // namespace

TEST_F(KeyedArchiveTest, EveryKindRoundTripsThroughAFile) {
    ArchiveObject nested("ZVMembership");
    nested.encodeString("M-1", "memberNo");

    ArchiveObject root("UserInfo");
    root.encodeBool(true, "isVip");
    root.encodeInt64(INT64_MIN, "min");
    // This is 2^53 + 1, which a double cannot hold exactly, so it only comes back intact if
    // integers are stored without passing through floating point.
    root.encodeInt64(9007199254740993LL, "beyondDoublePrecision");
    // A whole-valued double must still read back as Kind::Double, not be taken for an integer
    // because it has no fraction.
    root.encodeDouble(2.0, "wholeDouble");
    root.encodeDouble(0.1, "double");
    // Standard JSON has no NaN literal, so this checks that the archive still restores one; the
    // read-back checks only isnan.
    root.encodeDouble(NAN, "nan");
    root.encodeString("昵称 😀", "nickName");
    // The bytes include 0x00 and values above 0x7F, which must survive whatever text form the
    // archive gives them; an empty byte string must also come back as empty rather than missing.
    root.encodeBytes(Bytes{0x00, 0xFF, 0x10, 0x7F, 0x80}, "bytes");
    root.encodeBytes(Bytes{}, "noBytes");
    // The list mixes an integer, text, a nested object and a default (null) ArchiveValue, and each
    // is checked by position after the round trip.
    root.encodeList({ArchiveValue(1), ArchiveValue("two"), ArchiveValue(nested), ArchiveValue()},
                    "list");
    root.encodeObject(nested, "membership");

    ASSERT_TRUE(KeyedArchiver::archiveRootObject(root, file()));
    auto back = KeyedUnarchiver::unarchiveObjectWithFile(file());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), "UserInfo");
    EXPECT_TRUE(back->decodeBoolForKey("isVip"));
    EXPECT_EQ(back->decodeInt64ForKey("min"), INT64_MIN);
    EXPECT_EQ(back->decodeInt64ForKey("beyondDoublePrecision"), 9007199254740993LL);
    EXPECT_EQ(back->decodeValueForKey("wholeDouble").kind(), ArchiveValue::Kind::Double);
    EXPECT_DOUBLE_EQ(back->decodeDoubleForKey("double"), 0.1);
    EXPECT_TRUE(std::isnan(back->decodeDoubleForKey("nan")));
    EXPECT_EQ(back->decodeStringForKey("nickName"), "昵称 😀");
    EXPECT_EQ(back->decodeBytesForKey("bytes"), (Bytes{0x00, 0xFF, 0x10, 0x7F, 0x80}));
    EXPECT_EQ(back->decodeBytesForKey("noBytes"), Bytes{});

    auto list = back->decodeListForKey("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[0].int64Value(), 1);
    EXPECT_EQ((*list)[1].text(), "two");
    ASSERT_TRUE((*list)[2].object());
    EXPECT_EQ((*list)[2].object()->decodeStringForKey("memberNo"), "M-1");
    EXPECT_TRUE((*list)[3].isNull());

    auto membership = back->decodeObjectForKey("membership");
    ASSERT_TRUE(membership);
    EXPECT_EQ(membership->className(), "ZVMembership");
}

// A stored false or zero must count as present. Absent keys fall back to false or 0, or to an
// empty result for strings and objects, unless a default is passed.
TEST_F(KeyedArchiveTest, MissingKeysAreToldApartFromZeroValues) {
    ArchiveObject o("ZVConfigModel");
    o.encodeBool(false, "isEventEntrySetTop");
    o.encodeInt64(0, "recommendCallPeriod");
    // archivedData and unarchiveObject work entirely in memory, so no file is involved in this
    // test.
    auto back = KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(o));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->containsValueForKey("isEventEntrySetTop"));
    EXPECT_FALSE(back->containsValueForKey("isBlessingOpen"));
    EXPECT_FALSE(back->decodeBoolForKey("isBlessingOpen"));
    EXPECT_EQ(back->decodeInt64ForKey("missing"), 0);
    EXPECT_FALSE(back->decodeStringForKey("missing"));
    EXPECT_FALSE(back->decodeObjectForKey("missing"));
    // Defaults apply only to missing keys, never to stored zero values.
    EXPECT_TRUE(back->decodeBoolForKey("isBlessingOpen", true));
    EXPECT_FALSE(back->decodeBoolForKey("isEventEntrySetTop", true));
    EXPECT_EQ(back->decodeInt64ForKey("recommendCallPeriod", 60), 0);
    EXPECT_EQ(back->decodeInt64ForKey("missing", 60), 60);
    EXPECT_EQ(back->decodeDoubleForKey("missing", 1.5), 1.5);
}

// Reads may cross kinds. The string "1" reads as true and as 1, the double 7.9 truncates to 7
// rather than rounding to 8, and the integer 1 reads as true. String, bytes and list reads of a
// value of another kind give none.
TEST_F(KeyedArchiveTest, ReadingAnotherKindConvertsOrGivesNone) {
    ArchiveObject o("UserInfo");
    o.encodeString("1", "isV");
    o.encodeDouble(7.9, "count");
    o.encodeInt64(1, "flag");
    auto back = KeyedUnarchiver::unarchiveObject(KeyedArchiver::archivedData(o));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->decodeBoolForKey("isV"));
    EXPECT_EQ(back->decodeInt64ForKey("isV"), 1);
    EXPECT_EQ(back->decodeInt64ForKey("count"), 7);
    EXPECT_TRUE(back->decodeBoolForKey("flag"));
    EXPECT_FALSE(back->decodeStringForKey("count"));
    EXPECT_FALSE(back->decodeBytesForKey("isV"));
    EXPECT_FALSE(back->decodeListForKey("isV"));
}

// Each damaged text is written over the file and must make the unarchiver return none rather than
// a partial object. The cases are empty text, an unclosed brace, non-JSON, a JSON array, a root
// without the archiver and version fields, a header whose root is a number, and half of a real
// archive.
TEST_F(KeyedArchiveTest, UnreadableFilesGiveNone) {
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(file()));  // no file
    const char* damaged[] = {"", "{", "not json", "[1,2]", R"({"root": {}})",
                             R"({"archiver": "zorvel.keyed-archive", "version": 1, "root": 5})",
                             // A complete archive cut in half.
                             nullptr};
    std::string whole = KeyedArchiver::archivedData(config("A", 1));
    for (const char* text : damaged) {
        // The null entry stands for the truncated archive, which is cut here from whole at half
        // its length.
        std::string content = text ? text : whole.substr(0, whole.size() / 2);
        SCOPED_TRACE(content);
        ASSERT_TRUE(FileManager::writeAtomically(file(), content));
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(file()));
    }
    // A directory path must give none rather than fail in some other way.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(home.path()));  // a directory
}

TEST_F(KeyedArchiveTest, WriteCutOffBeforeRenameLeavesThePreviousArchive) {
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(config("FIRST", 1), file()));

    // The process dies after the new content is on disk but before the rename.
    foundation::testing::setBeforeRenameHook(
        [](const std::filesystem::path& temporary, const std::filesystem::path& target) {
            // The temporary file must sit in the same directory as the target.
            EXPECT_EQ(temporary.parent_path(), target.parent_path());
            // value_or(0) turns an unreadable size into a failure of this check, so the hook also
            // proves the new content was written before the rename.
            EXPECT_TRUE(FileManager::fileSize(temporary).value_or(0) > 0);
            return false;
        });
    // The interrupted save must report false and leave the target still holding FIRST.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(config("SECOND", 2), file()));
    foundation::testing::setBeforeRenameHook(nullptr);

    auto restored = KeyedUnarchiver::unarchiveObjectWithFile(file());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->decodeStringForKey("deviceId"), "FIRST");
    EXPECT_EQ(restored->decodeInt64ForKey("noReadNotifyCount"), 1);

    // The next save replaces it whole.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(config("THIRD", 3), file()));
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(file())->decodeStringForKey("deviceId"),
              "THIRD");
}
