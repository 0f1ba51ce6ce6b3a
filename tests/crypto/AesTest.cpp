/*
 * Checks the AES-128 ECB helpers: known-answer blocks, padded cipher length and its Base64 length,
 * repeatable output, UTF-8 round trips, and which keys and cipher texts give no result. Encrypt
 * and decrypt return a value that tests as false on failure, so each test asserts it before
 * dereferencing. Padding fills the input up to the next whole 16-byte block. An input that already
 * ends on a block boundary gains one full extra block.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"

namespace {

// Turns each pair of hex digits into one byte, so 32 digits give 16 bytes. A trailing odd digit is
// dropped, because the loop needs i + 1 in range. A pair that does not start with a hex digit
// makes std::stoi throw.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// A 16-byte key, the length the encrypt calls here succeed with. Keys of 5 and 32 bytes are
// refused in BadKeyOrCipherGivesNone.
const std::string kKey = "0123456789abcdef";

}  // namespace

// NIST SP 800-38A, F.1.1 (ECB-AES128 encrypt): each block is ciphered on its
// own, and a whole-block input gains one full block of padding.
TEST(AesTest, MatchesEcbKnownAnswerBlocks) {
    const std::string key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string plain = fromHex(
        "6bc1bee22e409f96e93d7e117393172a"
        "ae2d8a571e03ac9c9eb76fac45af8e51");
    const auto cipher = crypto::aes128EcbEncrypt(key, plain);
    ASSERT_TRUE(cipher);
    // Two 16-byte blocks of input give 48 bytes: 32 bytes of cipher plus one padding block.
    ASSERT_EQ(cipher->size(), 48u);
    EXPECT_EQ(crypto::hex(cipher->substr(0, 32)),
              "3ad77bb40d7a3660a89ecaf32466ef97"
              "f5d3d58503b9699de785895a96fdbaaf");
    // The padding block is the cipher of sixteen 0x10 bytes.
    EXPECT_EQ(cipher->substr(32),
              crypto::aes128EcbEncrypt(key, std::string(16, '\x10'))->substr(0, 16));
    EXPECT_EQ(crypto::aes128EcbDecrypt(key, *cipher), plain);
}

TEST(AesTest, CipherLengthIsNextWholeBlockAndBase64LengthFollows) {
    struct Case {
        std::size_t plainBytes;
        std::size_t cipherBytes;
        std::size_t base64Chars;
    };
    // Cipher length is 16 * (n / 16 + 1), so 15 bytes give 16 and 16 bytes give 32. Base64 length
    // is 4 * ceil(cipher / 3): 16 bytes give 4 * 6 = 24, 32 give 44 and 48 give 64.
    const Case cases[] = {
        {0, 16, 24},  {1, 16, 24},  {6, 16, 24},  {12, 16, 24}, {15, 16, 24},
        {16, 32, 44}, {17, 32, 44}, {31, 32, 44}, {32, 48, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plainBytes);
        const std::string plain(c.plainBytes, 'p');
        const auto cipher = crypto::aes128EcbEncrypt(kKey, plain);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), c.cipherBytes);
        const std::string text = crypto::base64Encode(*cipher);
        EXPECT_EQ(text.size(), c.base64Chars);
        // 16 bytes are five groups of three plus one lone byte. That byte becomes two symbols
        // followed by "==" at positions 22 and 23.
        if (c.cipherBytes == 16) {
            EXPECT_EQ(text.substr(22), "==");
        }
        EXPECT_EQ(crypto::aes128EcbDecrypt(kKey, *cipher), plain);
    }
}

TEST(AesTest, EqualInputsGiveEqualCipherAndUtf8RoundTrips) {
    const std::string password = "密码pass123";
    // ECB uses no IV, so two calls with the same key and text must give equal bytes.
    EXPECT_EQ(crypto::aes128EcbEncrypt(kKey, password), crypto::aes128EcbEncrypt(kKey, password));
    EXPECT_EQ(crypto::aes128EcbDecrypt(kKey, *crypto::aes128EcbEncrypt(kKey, password)), password);
    // Changing only the key must change the output.
    EXPECT_NE(crypto::aes128EcbEncrypt(kKey, password),
              crypto::aes128EcbEncrypt("fedcba9876543210", password));
}

TEST(AesTest, BadKeyOrCipherGivesNone) {
    // Keys of 5 and 32 bytes both fail, so a 32-byte key is not accepted either.
    EXPECT_FALSE(crypto::aes128EcbEncrypt("short", "x"));
    EXPECT_FALSE(crypto::aes128EcbEncrypt(std::string(32, 'k'), "x"));
    EXPECT_FALSE(crypto::aes128EcbDecrypt("short", std::string(16, 'c')));

    const std::string cipher = *crypto::aes128EcbEncrypt(kKey, "hello");
    // Cipher text must be a non-zero multiple of 16 bytes: 15, 17 and 0 bytes all fail.
    EXPECT_FALSE(crypto::aes128EcbDecrypt(kKey, cipher.substr(0, 15)));
    EXPECT_FALSE(crypto::aes128EcbDecrypt(kKey, cipher + "x"));
    EXPECT_FALSE(crypto::aes128EcbDecrypt(kKey, ""));

    // A lone block whose plain text ends in 0x00 or 0x11 has no valid padding.
    for (char last : {'\x00', '\x11'}) {
        // Sixteen bytes encrypt to two blocks. Keeping only the first block gives a one-block
        // cipher whose decrypted last byte is the chosen value. The padding check then sees 0x00
        // or 0x11, and neither lies in 1 to 16.
        std::string block(15, 'b');
        block.push_back(last);
        const std::string first = crypto::aes128EcbEncrypt(kKey, block)->substr(0, 16);
        EXPECT_FALSE(crypto::aes128EcbDecrypt(kKey, first)) << int(last);
    }
}
