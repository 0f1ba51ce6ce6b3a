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

    // Described as 16-bit signed linear PCM, in either byte order, of a
    // sensible layout (1 Hz to 1 MHz, 1 to 16 channels).
    bool isPcm16() const;
    // Little-endian at this rate and channel count, as the recorder writes.
    bool isPcm16(double sampleRate, int channels) const;
    // Samples stored most significant byte first.
    bool isBigEndian() const { return format && !format->littleEndian; }
    // Turns 16-bit samples of the other byte order round, in place.
    static void swapBytes(std::int16_t* samples, std::size_t count);

    // None when the file cannot be read or is a damaged Core Audio file.
    static std::optional<ZVPcmData> locate(const std::string& path);

    // The sample bytes with their layout.
    struct Pcm16 {
        std::string samples;
        int sampleRate = 16000;
        int channels = 1;
    };
    // A Core Audio file's samples (little-endian) at the rate and channel
    // count its description gives; any other file's bytes as 16 kHz mono. None when the
    // file cannot be read or a Core Audio file holds anything but 16-bit
    // linear PCM (AAC, floats, other sample sizes).
    static std::optional<Pcm16> readPcm16(const std::string& path);
};
