#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// AES-128 in ECB mode with PKCS#7 padding, no initialisation vector. The key
// must be exactly 16 bytes. n plain bytes give 16 * (n / 16 + 1) cipher bytes.
// None on a wrong key length, or when decrypting bytes whose length is not a
// multiple of 16 or whose padding is wrong.
std::optional<std::string> aes128EcbEncrypt(std::string_view key, std::string_view plain);
std::optional<std::string> aes128EcbDecrypt(std::string_view key, std::string_view cipher);

}  // namespace crypto
