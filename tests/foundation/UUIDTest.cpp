/*
 * Checks that generated identifiers pass UUID::isValid, use upper-case hex, carry version 4 and
 * are all distinct. It also checks that malformed texts are rejected, and that the shared
 * pasteboard holds one item at a time and counts each change.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/UUID.h"

using foundation::Pasteboard;
using foundation::UUID;

TEST(UUIDTest, UpperCaseVersion4AndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = UUID::create();
        ASSERT_TRUE(UUID::isValid(id)) << id;
        EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << id;
        // Index 14 holds the version digit and index 19 the variant digit, which must be one of 8,
        // 9, A or B.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_FALSE(UUID::isValid("1234"));
    EXPECT_FALSE(UUID::isValid("6F9619FF-8B86-D011-B42D-00C04FC964F-"));
    // Same length as a valid identifier, but the hyphen after the first group is replaced by a
    // digit.
    EXPECT_FALSE(UUID::isValid("6F9619FF08B86-D011-B42D-00C04FC964FF"));
}

TEST(PasteboardTest, OneItemReplacesTheOther) {
    Pasteboard& board = Pasteboard::general();
    const long before = board.changeCount();
    board.setString("￥AbCd123￥");
    EXPECT_EQ(board.string(), "￥AbCd123￥");
    EXPECT_FALSE(board.image());
    board.setImage({0x89, 'P', 'N', 'G'});
    EXPECT_FALSE(board.string());
    EXPECT_EQ(board.image()->size(), 4u);
    board.clear();
    EXPECT_FALSE(board.image());
    // setString, setImage and clear each add one to the count; the reads in between add nothing.
    EXPECT_EQ(board.changeCount(), before + 3);
}
