#pragma once

#include <optional>
#include <string>
#include <string_view>

// The password cipher: passwords travel as Base64 of AES-128-ECB (PKCS#7)
// under the application's password key. Bytes travel in std::string.
class SecurityUtil {
  public:
    // The text's UTF-8 bytes encrypted under the password key; none on failure.
    static std::optional<std::string> encryptAESData(std::string_view text);
    static std::optional<std::string> decryptAESData(std::string_view cipher);
    static std::string encodeBase64Data(std::string_view bytes);
    // None when the text is not Base64.
    static std::optional<std::string> decodeBase64Data(std::string_view base64);
    static std::string encodeBase64String(std::string_view text);
    static std::optional<std::string> decodeBase64String(std::string_view base64);

    // The password as the sign-in, sign-up and reset parameters carry it.
    static std::optional<std::string> encryptPassword(std::string_view password);
};

// The cipher itself. The key text's first 16 UTF-8 bytes are the key, a
// shorter key is filled with zero bytes. None on failure.
std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key);
std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key);
