/*
 * Tests AttributedString, a UTF-8 text whose attribute ranges count UTF-16 units while runs()
 * reports byte offsets into string(). A range past the end is cut to the text. addAttributes
 * merges while setAttributes replaces, and neighbouring runs with equal attributes join. Replaced
 * text takes its neighbours' attributes, and appended parts keep their own.
 */
#include <gtest/gtest.h>

#include "platform/graphics/AttributedString.h"

using namespace gfx;

namespace {
const TextAttributes kRed{.foregroundColor = Color::red()};
const TextAttributes kBold{.font = Font::boldSystemFont(14)};
}  // namespace

TEST(AttributedStringTest, RangesCountUtf16Units) {
    // "解锁价格: " is 6 units; the emoji takes two.
    AttributedString s("解锁价格: 100😀元", kBold);
    // 6 units for the prefix, 3 for "100", 2 for the emoji and 1 for the last character give 12.
    EXPECT_EQ(s.length(), 12u);
    s.addAttributes(kRed, {6, 100});  // past the end: cut to the text
    EXPECT_FALSE(s.attributesAt(5).foregroundColor);
    EXPECT_EQ(s.attributesAt(6).foregroundColor, Color::red());
    EXPECT_EQ(s.attributesAt(11).foregroundColor, Color::red());
    EXPECT_EQ(s.attributesAt(11).font, Font::boldSystemFont(14));  // merged, not replaced
    // At the text's length there is no character, so the attributes are empty.
    EXPECT_EQ(s.attributesAt(12), TextAttributes{});
    // Bold alone on units 0 to 5 and bold plus red on 6 to 11; run bounds are bytes, so the second
    // starts at the prefix's UTF-8 size.
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[1].begin, std::string("解锁价格: ").size());
    EXPECT_EQ(s.runs()[1].end, s.string().size());
}

TEST(AttributedStringTest, SetReplacesAndEqualRunsJoin) {
    AttributedString s("abcdef", kBold);
    // Red replaces bold on units 2 and 3, splitting the text into three runs.
    s.setAttributes(kRed, {2, 2});
    EXPECT_FALSE(s.attributesAt(2).font);
    EXPECT_EQ(s.runs().size(), 3u);
    // Putting bold back makes all three runs equal, so they join into one run and the string
    // equals the original.
    s.setAttributes(kBold, {2, 2});
    EXPECT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(s, AttributedString("abcdef", kBold));
}

TEST(AttributedStringTest, ReplacedTextTakesNeighbouringAttributes) {
    struct Case {
        TextRange range;
        std::string with;
        std::string expect;
        std::size_t probe;  // a unit of the new text
        bool red;
    };
    for (const Case& c : {Case{{1, 2}, "XY", "aXYdef", 1, true},   // replaced: first replaced char
                          Case{{3, 0}, "Z", "abcZdef", 3, true},   // insertion: char before
                          Case{{0, 0}, "Z", "Zabcdef", 0, false},  // at start: first char
                          Case{{4, 2}, "", "abcd", 3, true}}) {
        AttributedString s("abcdef");
        // Red covers "bcd", units 1 to 3, before each replacement.
        s.addAttributes(kRed, {1, 3});
        s.replaceCharacters(c.range, c.with);
        EXPECT_EQ(s.string(), c.expect);
        EXPECT_EQ(s.attributesAt(c.probe).foregroundColor.has_value(), c.red) << c.expect;
        std::size_t covered = 0;
        // The run lengths must add up to the text's byte size after every replacement.
        for (const auto& r : s.runs()) covered += r.end - r.begin;
        EXPECT_EQ(covered, s.string().size());
    }
}

TEST(AttributedStringTest, AppendKeepsEachPartsAttributes) {
    AttributedString s("价格", kBold);
    s.append(" 100", kRed);
    // Appending an empty string adds neither text nor a run.
    s.append(AttributedString(""));
    EXPECT_EQ(s.string(), "价格 100");
    EXPECT_EQ(s.attributesAt(1).font, Font::boldSystemFont(14));
    EXPECT_EQ(s.attributesAt(3).foregroundColor, Color::red());
    // The appended part keeps only its own red, not the bold before it.
    EXPECT_FALSE(s.attributesAt(3).font);
}
