/*
 * Encodes and decodes standard Base64 without line breaks. Encoding packs each 3 bytes into 24
 * bits and emits four 6-bit alphabet symbols. Decoding inverts this through a 256-entry lookup
 * table built at compile time, in which -1 marks any byte outside the alphabet, and it rejects
 * anything malformed instead of skipping it.
 */
#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace crypto {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte maps to -1 except the 64 alphabet characters, which map to their index.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kDecode = makeDecodeTable();
}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Four symbols are produced per started group of three bytes; for 4 bytes that is 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[v >> 18 & 63]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.push_back(kAlphabet[v >> 6 & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. For example, "M" (0x4D) gives v = 0x4D0000, whose
        // first two 6-bit groups are 19 and 16, so the output is "TQ==".
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[v >> 18 & 63]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        // One trailing byte leaves two symbols and "==". Two trailing bytes leave three symbols
        // and "=".
        out.push_back(rest == 2 ? kAlphabet[v >> 6 & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // Empty text passes this check and decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text here has at least 4 characters, so size - 2 is in range. Only the last two
    // characters are looked at, so a third '=' falls inside the symbols and is rejected below.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group can be shortened, to 2 or 3 real symbols. Padding positions
        // contribute zero bits.
        const std::size_t symbols = last ? 4 - padding : 4;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            std::int8_t d = 0;
            if (j < symbols) {
                d = kDecode[static_cast<unsigned char>(text[i + j])];
                if (d < 0) return std::nullopt;  // '=' inside the text lands here too
            }
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<char>(v >> 16 & 0xff));
        // Two symbols carry one byte and three carry two, so for example "TQ==" gives back the
        // single byte 0x4D.
        if (symbols > 2) out.push_back(static_cast<char>(v >> 8 & 0xff));
        if (symbols > 3) out.push_back(static_cast<char>(v & 0xff));
    }
    return out;
}

}  // namespace crypto
