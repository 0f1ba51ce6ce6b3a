#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the samples of a recording lie. The voice recorder writes its 16 kHz
// mono PCM into a Core Audio file, whose header chunks must not be taken for
// samples; any other file is taken as raw samples from its first byte.
struct ZVPcmData {
    std::uint64_t offset = 0;  // of the first sample byte
    std::uint64_t length = 0;  // sample bytes

    // None when the file cannot be read or is a damaged Core Audio file.
    static std::optional<ZVPcmData> locate(const std::string& path);
    // The sample bytes themselves.
    static std::optional<std::string> read(const std::string& path);
};
