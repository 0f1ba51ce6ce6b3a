/*
 * Checks Base64 encoding and strict decoding. Standard-alphabet vectors round trip, and long input
 * is encoded with no line breaks. Text with a wrong length, white space, misplaced or excess
 * padding, URL-safe symbols or non-ASCII bytes decodes to nothing. Non-zero unused low bits in the
 * last symbol are still accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Base64.h"

// RFC 4648, section 10, plus bytes that use "+" and "/".
TEST(Base64Test, EncodesAndDecodesKnownVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\x00\x00", 2), "AAA="},
    };
    // Each pair is checked both ways, so the decoder must invert the encoder for every vector.
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(crypto::base64Encode(bytes), text);
        EXPECT_EQ(crypto::base64Decode(text), bytes) << text;
    }
}

TEST(Base64Test, LongInputHasNoLineBreaksAndRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i % 256));
    const std::string text = crypto::base64Encode(bytes);
    // 1000 bytes are 333 groups of three plus one byte, giving 333 * 4 + 4 = 1336 characters on a
    // single line.
    EXPECT_EQ(text.size(), 1336u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(crypto::base64Decode(text), bytes);
}

TEST(Base64Test, RejectsMalformedText) {
    const char* bad[] = {
        "Zg",
        "Zg=",
        "Zm9vY",  // length not a multiple of four
        "Zm9v\n",
        "Zm 9v",
        " Zm9v",  // white space
        "Zm=v",
        "Zg==Zg==",
        "====",  // padding out of place
        "Z===",
        "Zm9v-_8=",        // too much padding, URL-safe alphabet
        "Zm9v\xc3\xa9==",  // non-ASCII
    };
    // Every entry must give an empty result, not a partial decode.
    for (const char* text : bad) EXPECT_FALSE(crypto::base64Decode(text)) << text;
}

TEST(Base64Test, IgnoresUnusedLowBitsOfTheLastSymbol) {
    // "h" differs from "g" only in the low four bits, which fall past the last whole byte, so one
    // byte "f" still comes out. Likewise "9" differs from "8" only in the two unused bits of
    // "Zm9=".
    EXPECT_EQ(crypto::base64Decode("Zh=="), "f");
    EXPECT_EQ(crypto::base64Decode("Zm9="), "fo");
}
