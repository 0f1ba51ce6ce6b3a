/*
 * Checks SecurityUtil against reference ciphertexts for fixed passwords, then checks cipher sizes
 * set by block padding, determinism and round trips, that malformed input yields nothing, and how
 * AES256EncryptWithKey pads short keys with zeros and cuts long ones.
 */
#include "account/SecurityUtil.h"

#include <gtest/gtest.h>

#include "tests/support/ApiServerTest.h"

namespace {

// The password key comes from the settings.
class SecurityUtilTest : public zvtest::ApiServerTest {};

TEST_F(SecurityUtilTest, PasswordsTravelAsBase64OfTheCipher) {
    struct Case {
        const char* password;
        const char* sent;
    };
    // Reference values from `openssl enc -aes-128-ecb` under the same key.
    const Case cases[] = {
        {"123456", "szZI8A2gS9wSOYJxxaCUmQ=="},
        {"abcdefghijklmnop", "HUfKt8uSEhNzqCtTXt0IP/LIR50cEML6LzjVdrHpaY4="},
        {"密码Ab1", "u2vDd3eYEjc6b/MLQy2DDA=="},
    };
    for (const auto& c : cases) EXPECT_EQ(SecurityUtil::encryptPassword(c.password), c.sent);
}

TEST_F(SecurityUtilTest, CipherLengthsFollowThePadding) {
    for (std::size_t n : {1u, 6u, 12u, 15u, 16u, 31u, 32u}) {
        auto cipher = SecurityUtil::encryptAESData(std::string(n, 'x')).value();
        // Padding always adds at least one byte, so the cipher rounds up to the next whole 16-byte
        // block: 15 gives 16, 16 gives 32, 31 gives 32, 32 gives 48. Base64 of 16, 32 and 48 bytes
        // is 24, 44 and 64 characters.
        EXPECT_EQ(cipher.size(), 16 * (n / 16 + 1)) << n;
        EXPECT_EQ(SecurityUtil::encodeBase64Data(cipher).size(), n < 16 ? 24u : n < 32 ? 44u : 64u);
    }
}

TEST_F(SecurityUtilTest, RoundTripAndEqualPasswordsGiveEqualCipher) {
    auto a = SecurityUtil::encryptAESData("hunter22").value();
    // The same plaintext must give the same cipher, so nothing random enters the encryption.
    EXPECT_EQ(a, SecurityUtil::encryptAESData("hunter22").value());
    EXPECT_EQ(SecurityUtil::decryptAESData(a), "hunter22");
    EXPECT_EQ(SecurityUtil::decodeBase64String(SecurityUtil::encodeBase64String("中文")), "中文");
}

TEST_F(SecurityUtilTest, BrokenInputGivesNone) {
    EXPECT_FALSE(SecurityUtil::decryptAESData("not a multiple of 16"));
    EXPECT_FALSE(SecurityUtil::decryptAESData(std::string(16, 'x')));  // bad padding
    EXPECT_FALSE(SecurityUtil::decodeBase64Data("%%%"));
}

TEST(AesKeyTest, ShortKeysAreFilledWithZerosAndLongKeysCut) {
    // "abc" plus 13 zero bytes is exactly 16 bytes, the length the key is filled to.
    EXPECT_EQ(AES256EncryptWithKey("short", "abc"),
              AES256EncryptWithKey("short", std::string("abc") + std::string(13, '\0')));
    EXPECT_EQ(AES256EncryptWithKey("short", "0123456789abcdefEXTRA"),
              AES256EncryptWithKey("short", "0123456789abcdef"));
}

}  // namespace
