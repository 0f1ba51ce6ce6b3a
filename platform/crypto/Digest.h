#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Bytes travel in std::string: any octet, no terminator implied.
namespace crypto {

// The 20-byte HMAC-SHA1 of data under key.
std::string hmacSha1(std::string_view key, std::string_view data);

// The 16-byte MD5 digest.
std::string md5(std::string_view data);
// MD5 as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view data);
// MD5 of a file's content in lower-case hex, read in chunks; none when the
// file cannot be read.
std::optional<std::string> md5HexOfFile(const std::filesystem::path& path);

// Lower-case hexadecimal text of bytes.
std::string hex(std::string_view bytes);

}  // namespace crypto
