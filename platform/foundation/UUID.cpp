/*
 * Builds version 4 identifiers from 16 bytes drawn from the thread's 64-bit Mersenne Twister and
 * writes them as upper-case hex with dashes. isValid checks text only against that 36-character
 * layout.
 */
#include "platform/foundation/UUID.h"

#include <array>
#include <cstdint>
#include <random>

namespace foundation {

namespace {

std::array<std::uint8_t, 16> randomBytes() {
    // One engine per thread, seeded from the system's entropy.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::array<std::uint8_t, 16> bytes{};
    // Two engine draws fill the 16 bytes, each spread lowest byte first over eight slots.
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t r = engine();
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return bytes;
}

bool isDash(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

std::string UUID::create() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto bytes = randomBytes();
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the
        // positions isDash expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

bool UUID::isValid(std::string_view text) {
    // Only the layout and hex digits are checked, so the version and variant digits may hold any
    // value.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDash(i)) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace foundation
