/*
 * Implements the password cipher. A key text is cut or padded to 16 bytes and used for AES-128 in
 * ECB mode. The application's password key drives encryptAESData and decryptAESData, and
 * encryptPassword chains that encryption with Base64. A failure of the cipher or the decoder comes
 * back as an empty optional.
 */
#include "account/SecurityUtil.h"

#include "net/ZVServerSettings.h"
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"

namespace {

// Examples: "abc" becomes "abc" plus 13 zero bytes; a 20-byte key keeps its first 16 bytes; "ab"
// followed by a zero byte and "cd" becomes "ab" plus 14 zero bytes.
std::string cipherKey(std::string_view key) {
    std::string bytes(key.substr(0, 16));
    // The key buffer stops at the text's first zero byte.
    if (auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    bytes.resize(16, '\0');
    return bytes;
}

}  // namespace

// Encrypts with aes128EcbEncrypt under the 16-byte form of the key.
std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key) {
    return crypto::aes128EcbEncrypt(cipherKey(key), data);
}

std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key) {
    return crypto::aes128EcbDecrypt(cipherKey(key), data);
}

std::optional<std::string> SecurityUtil::encryptAESData(std::string_view text) {
    return AES256EncryptWithKey(text, ZVServerSettings::passwordKey());
}

std::optional<std::string> SecurityUtil::decryptAESData(std::string_view cipher) {
    return AES256DecryptWithKey(cipher, ZVServerSettings::passwordKey());
}

std::string SecurityUtil::encodeBase64Data(std::string_view bytes) {
    return crypto::base64Encode(bytes);
}

std::optional<std::string> SecurityUtil::decodeBase64Data(std::string_view base64) {
    return crypto::base64Decode(base64);
}

// Bytes and text are both std::string here, so the text forms are the byte
// forms.
std::string SecurityUtil::encodeBase64String(std::string_view text) {
    return encodeBase64Data(text);
}

std::optional<std::string> SecurityUtil::decodeBase64String(std::string_view base64) {
    return decodeBase64Data(base64);
}

std::optional<std::string> SecurityUtil::encryptPassword(std::string_view password) {
    auto cipher = encryptAESData(password);
    // A failed encryption stops here, so Base64 never runs on an empty result.
    if (!cipher) return std::nullopt;
    return encodeBase64Data(*cipher);
}
