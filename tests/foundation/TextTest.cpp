/*
 * Checks the foundation text helpers. They measure and cut UTF-8 strings in UTF-16 units and in
 * composed character sequences, compare strings in UTF-16 order, trim, change case, and
 * percent-encode and decode. The file also checks Regex, which reports match ranges in UTF-16
 * units. The constants give known unit counts for a surrogate pair, a joined sequence, a modified
 * emoji, and a letter followed by a combining mark.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

using foundation::Regex;
using foundation::TextRange;

namespace {

const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, 2 units
const std::string kFamily =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";                 // man ZWJ woman, 5 units
const std::string kThumbTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up + tone, 4 units
const std::string kEAcute = "e\xCC\x81";                            // e + combining acute

}  // namespace

TEST(TextTest, LengthCountsUtf16Units) {
    EXPECT_EQ(foundation::utf16Length(""), 0u);
    EXPECT_EQ(foundation::utf16Length("abc"), 3u);
    EXPECT_EQ(foundation::utf16Length("中文"), 2u);
    EXPECT_EQ(foundation::utf16Length(kGrin), 2u);
    EXPECT_EQ(foundation::utf16Length(kFamily), 5u);
    EXPECT_EQ(foundation::utf16Length("a\xFF"
                                      "b"),
              3u);  // a bad byte counts as one character
    EXPECT_EQ(foundation::toUtf8(foundation::toUtf16("中" + kGrin)), "中" + kGrin);
    // A lone surrogate is turned into a fixed replacement sequence rather than making the
    // conversion fail.
    EXPECT_EQ(foundation::toUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");  // lone surrogate
}

TEST(TextTest, CuttingNeverSplitsASurrogatePair) {
    const std::string text = "ab" + kGrin + "cd";  // units: a b [hi lo] c d
    const struct {
        std::size_t location, length;
        std::string expected;
    } cases[] = {
        {0, 2, "ab"},         {0, 3, "ab"},  // would end inside the pair: the pair is left out
        {0, 4, "ab" + kGrin}, {2, 2, kGrin},
        {3, 1, kGrin},  // starts inside the pair: the pair is taken whole
        {3, 2, kGrin + "c"},  {3, 0, ""},
        {4, 100, "cd"},       {6, 1, ""},
        {100, 5, ""},         {1, std::string::npos, "b" + kGrin + "cd"},
    };
    // A start beyond the end gives empty text, and npos as the length takes all the rest. The text
    // is 6 units long, so 6+1 is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.location) + "+" + std::to_string(c.length));
        EXPECT_EQ(foundation::utf16Substring(text, c.location, c.length), c.expected);
    }
    // utf16Prefix follows the same rule: 3 units of two emoji would split the second pair, so only
    // the first is kept. The CJK characters are one unit each.
    EXPECT_EQ(foundation::utf16Prefix(kGrin + kGrin, 3), kGrin);
    EXPECT_EQ(foundation::utf16Prefix("中文字", 2), "中文");
}

TEST(TextTest, ComposedCharactersKeepEmojiSequencesAndMarksTogether) {
    const std::string text = "a" + kFamily + kEAcute + kThumbTone + "中";
    EXPECT_EQ(foundation::composedCharacters(text),
              (std::vector<std::string>{"a", kFamily, kEAcute, kThumbTone, "中"}));
    EXPECT_EQ(foundation::composedCharacterCount(text), 5u);

    std::vector<TextRange> ranges;
    foundation::enumerateComposedCharacters(
        text, [&](std::string_view, TextRange r) { ranges.push_back(r); });
    // The ranges are in UTF-16 units: a at 0 of length 1, the family at 1 for 5, the accented e at
    // 6 for 2, the thumb at 8 for 4, and the last character at 12 for 1, for 13 units in all.
    EXPECT_EQ(ranges, (std::vector<TextRange>{{0, 1}, {1, 5}, {6, 2}, {8, 4}, {12, 1}}));

    EXPECT_EQ(foundation::rangeOfComposedCharacterSequence(text, 3), (TextRange{1, 5}));
    EXPECT_EQ(foundation::rangeOfComposedCharacterSequence(text, 12), (TextRange{12, 1}));
    // A location at the end gives an empty range at that location.
    EXPECT_EQ(foundation::rangeOfComposedCharacterSequence(text, 13), (TextRange{13, 0}));

    // A limit that falls inside a sequence drops the whole sequence.
    EXPECT_EQ(foundation::composedPrefix(text, 4), "a");
    // A limit of 4 ends inside the family, which spans units 1 to 5, so only "a" fits. A limit of
    // 6 takes both. A limit of 7 ends inside the accented e, which spans units 6 to 7, so the e is
    // dropped.
    EXPECT_EQ(foundation::composedPrefix(text, 6), "a" + kFamily);
    EXPECT_EQ(foundation::composedPrefix(text, 7), "a" + kFamily);
    EXPECT_EQ(foundation::composedPrefix(text, 100), text);
    EXPECT_TRUE(foundation::composedCharacters("").empty());
}

TEST(TextTest, OrdinalComparisonFollowsUtf16Units) {
    EXPECT_LT(foundation::compareUtf16("Z", "a"), 0);  // every capital before every small letter
    EXPECT_LT(foundation::compareUtf16("apikey", "clientType"), 0);
    EXPECT_LT(foundation::compareUtf16("size", "timestamp"), 0);
    // Digits compare as text, so "10" sorts before "9", and a prefix sorts before the longer
    // string.
    EXPECT_LT(foundation::compareUtf16("10", "9"), 0);
    EXPECT_LT(foundation::compareUtf16("ab", "abc"), 0);
    EXPECT_EQ(foundation::compareUtf16("same", "same"), 0);
    // U+FF01 is one unit 0xFF01; U+1F600 starts with 0xD83D: UTF-16 puts the emoji
    // first, byte order would not.
    EXPECT_LT(foundation::compareUtf16(kGrin, "\xEF\xBC\x81"), 0);
    // Plain std::string comparison orders the same pair the other way, so byte order cannot stand
    // in for compareUtf16.
    EXPECT_GT(std::string(kGrin), std::string("\xEF\xBC\x81"));

    std::vector<std::string> keys{"uid", "apikey", "Version", "sig", "timestamp", "size"};
    // lessUtf16 puts the capitalised key first and orders the rest by unit value.
    std::sort(keys.begin(), keys.end(), foundation::lessUtf16);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"Version", "apikey", "sig", "size", "timestamp", "uid"}));
}

TEST(TextTest, Trimming) {
    EXPECT_EQ(foundation::trimWhitespace(" \t 北京 28岁 \xE3\x80\x80"),
              "北京 28岁");  // ideographic space
    // trimWhitespace leaves newlines in place, while trimWhitespaceAndNewlines removes both kinds.
    EXPECT_EQ(foundation::trimWhitespace("\nx\n"), "\nx\n");
    EXPECT_EQ(foundation::trimWhitespaceAndNewlines("\r\n x \n"), "x");
    EXPECT_EQ(foundation::trimCharacters("  28岁 天秤座 ", " "), "28岁 天秤座");
    EXPECT_EQ(foundation::trimCharacters("<abc>", "<>"), "abc");
    EXPECT_EQ(foundation::trimWhitespace("   "), "");
    EXPECT_EQ(foundation::lowercased("ABC Straße"), "abc straße");
    EXPECT_EQ(foundation::uppercased("abc"), "ABC");
}

TEST(TextTest, PercentEncoding) {
    // Every listed punctuation character is escaped. Only letters, digits and -._~ pass through,
    // and a second argument lists extra characters to leave as they are.
    EXPECT_EQ(foundation::percentEncode("a b+c/d=e&f:g?h;i!j@k#l$m(n)o'p,q*r"),
              "a%20b%2Bc%2Fd%3De%26f%3Ag%3Fh%3Bi%21j%40k%23l%24m%28n%29o%27p%2Cq%2Ar");
    EXPECT_EQ(foundation::percentEncode("中-._~"), "%E4%B8%AD-._~");
    EXPECT_EQ(foundation::percentEncode("a/b c", "/"), "a/b%20c");
    // Decoding accepts hex in either case. A trailing %, a short escape, or non-hex digits make it
    // return none.
    EXPECT_EQ(foundation::percentDecode("%E4%b8%AD%20x"), "中 x");
    EXPECT_FALSE(foundation::percentDecode("100%"));
    EXPECT_FALSE(foundation::percentDecode("%4"));
    EXPECT_FALSE(foundation::percentDecode("%zz"));
}

TEST(RegexTest, CaseInsensitiveMatchesReportUtf16Ranges) {
    auto web = Regex::make("[a-zA-Z]+://[^\\s]*", Regex::CaseInsensitive);
    ASSERT_TRUE(web);
    auto m = web->firstMatch(kGrin + "看 HTTPS://Example.com/x?y=1 后面");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, "HTTPS://Example.com/x?y=1");
    // The match starts at unit 4: the emoji is 2 units, and the CJK character and the space add 2
    // more. The URL itself is 25 ASCII characters long.
    EXPECT_EQ(m->range, (TextRange{4, 25}));
    EXPECT_FALSE(web->test("no address here"));
    // A scheme with nothing after :// still matches, because the tail may be empty.
    EXPECT_TRUE(web->test("ftp://"));

    auto word = Regex::make("zorvel", Regex::CaseInsensitive);
    EXPECT_TRUE(word->test("I like ZorVel"));
    // Without the flag, matching is case sensitive.
    EXPECT_FALSE(Regex::make("zorvel")->test("ZORVEL"));
}

TEST(RegexTest, GroupsMatchesAndReplacement) {
    // The second group is optional, so "b=" matches with that group unset.
    auto pair = Regex::make("(\\w+)=(\\d+)?");
    ASSERT_TRUE(pair);
    auto all = pair->matches("a=1&b=&c=3");
    ASSERT_EQ(all.size(), 3u);
    // groups holds the captures starting from group 1, not the whole match.
    EXPECT_EQ(all[0].groups, (std::vector<std::optional<std::string>>{"a", "1"}));
    EXPECT_EQ(all[1].groups[1], std::nullopt);
    // $n in the replacement inserts capture n.
    EXPECT_EQ(pair->replaceAll("a=1&c=3", "$2:$1"), "1:a&3:c");

    // Everything outside the allowed set is removed, emoji and tabs included.
    auto disallowed = Regex::make("[^\\u0020-\\u007E\\u4E00-\\u9FFF\\r\\n]");
    // The tab and the emoji fall outside the allowed set and are removed, while the CJK character
    // and printable ASCII stay.
    EXPECT_EQ(disallowed->replaceAll("好\tA" + kGrin + "b", ""), "好Ab");

    // Patterns that fail to compile, such as an unclosed group or a reversed range, give none.
    EXPECT_FALSE(Regex::make("(unclosed"));
    EXPECT_FALSE(Regex::make("[z-a]"));
}
