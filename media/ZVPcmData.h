#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the samples of a recording lie. The voice recorder writes its 16 kHz
// mono PCM into a Core Audio file, whose header chunks must not be taken for
// samples; any other file is taken as raw samples from its first byte.
struct ZVPcmData {
    // What a Core Audio file's description says of its samples.
    struct Format {
        double sampleRate = 0;
        int channels = 0;
        int bitsPerChannel = 0;
        bool linearPcm = false;
        bool littleEndian = false;
        bool isFloat = false;
    };

    std::uint64_t offset = 0;      // of the first sample byte
    std::uint64_t length = 0;      // sample bytes
    std::optional<Format> format;  // none for a file that is no Core Audio file

    // 16-bit signed little-endian linear PCM at this rate and channel count.
    bool isPcm16(double sampleRate, int channels) const;

    // None when the file cannot be read or is a damaged Core Audio file.
    static std::optional<ZVPcmData> locate(const std::string& path);
    // The sample bytes themselves.
    static std::optional<std::string> read(const std::string& path);
};
