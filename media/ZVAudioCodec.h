#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/Error.h"

// Conversions of the voice recorder's 16 kHz mono PCM into playable and
// uploadable files in the local audio cache.
class ZVAudioCodec {
  public:
    using OnFinish = std::function<void(std::string path)>;
    using OnError = std::function<void(const foundation::Error&)>;

    // The 44-byte header of a linear PCM WAV file of n data bytes.
    static std::string wavHeader(std::uint32_t dataLength, std::uint16_t channels,
                                 std::uint32_t sampleRate, std::uint16_t bitsPerSample);

    // The samples behind a WAV header, in a new "wav" file: a Core Audio
    // recording's without its header chunks, at the rate and channel count
    // its description gives; any other file whole, as 16 kHz mono.
    // "音频PCM转WAV失败" when the input cannot be read, is a Core Audio file
    // of anything but 16-bit linear PCM, or the output cannot be written.
    // Synchronous.
    static void convertPCMToWav(const std::string& path, OnFinish onFinish, OnError onError);
    // Any readable audio file to AAC (16 kHz mono) in a new "m4a" file. Set-up
    // faults are reported at once; the result comes from the conversion's
    // queue, "com.zorvel.audioCodec".
    static void convertWavToM4A(const std::string& path, OnFinish onFinish, OnError onError);
    // Both of the above; the WAV file stays in the cache.
    static void convertPCMToM4A(const std::string& path, OnFinish onFinish, OnError onError);
    // The recording to AAC (16 kHz) in a new "caf" file. Synchronous.
    static void convertPCMToAAC(const std::string& path, OnFinish onFinish, OnError onError);
};
