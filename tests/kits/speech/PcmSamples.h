/*
 * Builds mono 16-bit PCM test audio, either a sine tone or silence, and turns samples into the
 * little-endian bytes that are written to the recogniser. The sample count is rate times seconds,
 * truncated, so 16000 × 0.02 gives 320 samples.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zvtest {

// Test audio: mono 16-bit PCM.
inline std::vector<std::int16_t> tone(int rate, double hz, double seconds, double amplitude) {
    // The amplitude must stay within the int16 range, because the cast does not clip. The tests
    // use at most 12000.
    std::vector<std::int16_t> out(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

inline std::vector<std::int16_t> silence(int rate, double seconds) {
    return std::vector<std::int16_t>(static_cast<std::size_t>(rate * seconds), 0);
}

// Little-endian bytes, as written to the recogniser.
inline std::vector<std::uint8_t> bytesOf(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xff));
        // Writes the low byte first, so -2 (0xfffe) becomes the bytes fe then ff.
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
    }
    return bytes;
}

}  // namespace zvtest
