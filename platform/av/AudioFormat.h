#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace av {

enum class SampleType { Int16, Float32 };

// Interleaved PCM as callers hand it over or receive it.
struct PcmFormat {
    int sampleRate = 16000;
    int channels = 1;
    SampleType sampleType = SampleType::Int16;

    int bytesPerSample() const { return sampleType == SampleType::Int16 ? 2 : 4; }
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool operator==(const PcmFormat&) const = default;
};

struct PcmData {
    PcmFormat format;
    std::vector<std::uint8_t> bytes;

    std::size_t frameCount() const {
        return format.bytesPerFrame() > 0 ? bytes.size() / format.bytesPerFrame() : 0;
    }
    double duration() const {
        return format.sampleRate > 0 ? double(frameCount()) / format.sampleRate : 0;
    }
    const std::int16_t* int16Samples() const {
        return reinterpret_cast<const std::int16_t*>(bytes.data());
    }
    const float* floatSamples() const { return reinterpret_cast<const float*>(bytes.data()); }
};

// Containers the layer writes.
enum class AudioFileType {
    Wav,
    Caf,   // Core Audio file
    M4a,   // MPEG-4 audio
    Adts,  // raw AAC frames (".aac")
};

// The container a path's extension names (".wav", ".caf", ".m4a"/".mp4", ".aac");
// `fallback` for any other.
AudioFileType audioFileTypeForPath(const std::string& path, AudioFileType fallback);

enum class AudioFormatId { LinearPcm, Aac };

// Encoder quality as the platform grades it (0…127).
enum AudioQuality : int {
    kAudioQualityMin = 0,
    kAudioQualityLow = 0x20,
    kAudioQualityMedium = 0x40,
    kAudioQualityHigh = 0x60,
    kAudioQualityMax = 0x7F,
};

// What a recorder or an encoder writes.
struct AudioSettings {
    AudioFormatId format = AudioFormatId::LinearPcm;
    double sampleRate = 16000;
    int channels = 1;
    // Linear PCM only.
    int bitDepth = 16;
    bool bigEndian = false;
    bool isFloat = false;
    // AAC only: bits per second; 0 chooses one from the quality, rate and channels.
    int bitRate = 0;
    int encoderQuality = kAudioQualityHigh;
};

}  // namespace av
