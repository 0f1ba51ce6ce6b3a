#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/NSString+Helpers.h"
#include "ui/ZVStringTools.h"

namespace {

TEST(StringHelpersTest, IsNull) {
    EXPECT_TRUE(isNull(std::optional<std::string>{}));
    EXPECT_TRUE(isNull(std::optional<std::string>{""}));
    EXPECT_FALSE(isNull(std::optional<std::string>{" "}));
    EXPECT_TRUE(isNull(nlohmann::json()));
    EXPECT_TRUE(isNull(nlohmann::json("")));
    EXPECT_FALSE(isNull(nlohmann::json(" ")));
    EXPECT_FALSE(isNull(nlohmann::json(0)));
}

TEST(StringHelpersTest, DisableEmojiKeepsTextAndDropsWholeCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"你好, world!", "你好, world!"},
        {"全角，标点。！（）", "全角，标点。！（）"},
        {"a\tb\r\nc", "ab\r\nc"},
        {"wait…", "wait"},                     // U+2026 is outside the kept ranges
        {"hi 😀 there", "hi  there"},           // a whole astral character goes
        {"\xF0\x9F\x98", ""},                  // a cut-off character is not kept either
        {"x\xE2\x9D\xA4\xEF\xB8\x8Fy", "xy"},  // heart and its variation selector
        {"\xE2\x84\xAA", "\xE2\x84\xAA"},      // Kelvin sign: a case variant of k
    };
    for (const auto& c : cases) EXPECT_EQ(disableEmoji(c.in), c.out) << c.in;
}

TEST(StringHelpersTest, IsContainsEmoji) {
    const struct {
        const char* text;
        bool emoji;
    } cases[] = {
        {"", false},
        {"中文文本", false},
        {"A\xEF\xB8\x8F", true},      // A + U+FE0F
        {"1\xE2\x83\xA3", true},      // keycap
        {"ok 😀", true},               // U+1F600
        {"\xF0\x9F\x9A\x80", true},   // U+1F680 rocket
        {"\xF0\x9F\xA4\x94", false},  // U+1F914, past the checked block
        {"\xC2\xA9", true},           // ©
        {"\xE2\x98\x80", true},       // ☀
        {"\xE3\x8A\x99", true},       // ㊙
        {"e\xCC\x81", false},         // e + combining acute: one sequence, not emoji
    };
    for (const auto& c : cases) EXPECT_EQ(isContainsEmoji(c.text), c.emoji) << c.text;
}

TEST(StringHelpersTest, TimeToString) {
    const struct {
        long long seconds;
        const char* text;
    } cases[] = {{0, "00:00"},   {59, "00:59"},  {65, "01:05"},
                 {599, "09:59"}, {600, "10:00"}, {6000, "100:00"}};
    for (const auto& c : cases) EXPECT_EQ(ZVStringTools::timeToString(c.seconds), c.text);
}

}  // namespace
