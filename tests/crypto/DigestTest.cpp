/*
 * Checks the HMAC-SHA1 and MD5 helpers against known answers, and checks that the file digest
 * equals the digest of the file's bytes. hmacSha1 returns 20 raw bytes and md5 returns 16;
 * crypto::hex and md5Hex turn such bytes into lowercase hex text. md5HexOfFile takes a path and
 * gives a value that tests as false when the path is missing or is a directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/crypto/Digest.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Key and data are std::string so they can hold bytes such as 0x0b or 0xaa. digest is the expected
// lowercase hex.
struct HmacCase {
    std::string key;
    std::string data;
    const char* digest;
};

}  // namespace

// RFC 2202, section 3 (HMAC-SHA1), all seven cases.
TEST(HmacSha1Test, MatchesKnownAnswers) {
    const HmacCase cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14"
         "\x15\x16\x17\x18\x19",
         std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation",
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string mac = crypto::hmacSha1(c.key, c.data);
        // The MAC is 20 bytes whatever the key length, including the 80-byte keys longer than
        // SHA-1's 64-byte block.
        EXPECT_EQ(mac.size(), 20u);
        EXPECT_EQ(crypto::hex(mac), c.digest);
    }
}

TEST(HmacSha1Test, EmptyKeyAndMessageStillGiveADigest) {
    // An empty key and empty message still yield a digest, not a failure.
    EXPECT_EQ(crypto::hex(crypto::hmacSha1("", "")), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

// RFC 1321, appendix A.5.
TEST(Md5Test, MatchesKnownAnswersInLowerCaseHex) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : cases) {
        EXPECT_EQ(crypto::md5Hex(input), digest) << input;
        // md5 gives the raw 16 bytes, half the length of the hex form.
        EXPECT_EQ(crypto::md5(input).size(), 16u);
    }
}

class Md5FileTest : public zvtest::PlatformTest {};

TEST_F(Md5FileTest, FileDigestEqualsDigestOfItsBytesAcrossReadChunks) {
    // Larger than one read chunk, with every byte value, so chunk joins and
    // binary content both count.
    std::string content;
    // Bytes follow i * 7 % 256. Since 7 is odd, each run of 256 indexes hits every byte value
    // once.
    for (int i = 0; i < 200'000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
    const auto path = home.path() / "blob.bin";
    // Binary mode keeps bytes such as 0x0a unchanged. The temporary stream is flushed and closed
    // at the end of the statement, before the digest reads the file.
    std::ofstream(path, std::ios::binary) << content;

    EXPECT_EQ(crypto::md5HexOfFile(path), crypto::md5Hex(content));

    const auto empty = home.path() / "empty";
    std::ofstream(empty).close();
    // An empty file must give the digest of empty input, the same value as the first MD5 case.
    EXPECT_EQ(crypto::md5HexOfFile(empty), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Md5FileTest, UnreadableFileGivesNone) {
    EXPECT_FALSE(crypto::md5HexOfFile(home.path() / "missing"));
    // Both a missing path and a directory give no digest instead of hashing nothing.
    EXPECT_FALSE(crypto::md5HexOfFile(home.path()));  // a directory
}
