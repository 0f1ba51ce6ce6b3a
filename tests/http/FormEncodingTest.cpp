#include <gtest/gtest.h>

#include "platform/http/FormEncoding.h"

using http::formEncode;

TEST(FormEncodingTest, EscapesKeysAndValuesButForUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"-._~", "-._~"},
        {":/?&=;+!@#$()',*", "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"\"<>[]{}|\\^`", "%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60"},
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"é😀", "%C3%A9%F0%9F%98%80"},
        {"line\nbreak", "line%0Abreak"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(formEncode({{"k", text}}), "k=" + escaped) << text;
        if (!text.empty()) {
            EXPECT_EQ(formEncode({{text, "v"}}), escaped + "=v") << text;
        }
    }
}

TEST(FormEncodingTest, JoinsPairsInOrdinalKeyOrder) {
    // Upper case before lower case, digits and "_" as characters; a base64
    // signature keeps its "+", "/" and "=" escaped.
    const http::Parameters params = {
        {"uid", "10001"},
        {"apikey", "Qm4TrB8zHcE"},
        {"Zeta", "1"},
        {"_x", "2"},
        {"10", "3"},
        {"sig", "ab+/cd=="},
        {"timestamp", "17"},
        {"version", "1.0"},
        {"name", "张 三&李=四"},
    };
    EXPECT_EQ(formEncode(params),
              "10=3&Zeta=1&_x=2&apikey=Qm4TrB8zHcE&name=%E5%BC%A0%20%E4%B8%89%26%E6%9D%8E%3D%E5%"
              "9B%9B&sig=ab%2B%2Fcd%3D%3D&timestamp=17&uid=10001&version=1.0");
    EXPECT_EQ(formEncode({}), "");
    EXPECT_EQ(formEncode({{"empty", ""}}), "empty=");
}

TEST(FormEncodingTest, OrdersByUtf16CodeUnitsNotBytes) {
    // U+1F600 is a surrogate pair (0xD83D...) and so sorts before U+FF61,
    // although its code point and UTF-8 bytes are larger.
    EXPECT_EQ(formEncode({{"｡", "1"}, {"😀", "2"}}), "%F0%9F%98%80=2&%EF%BD%A1=1");
    EXPECT_EQ(formEncode({{"abc", "1"}, {"ab", "2"}, {"B", "3"}}), "B=3&ab=2&abc=1");
}
