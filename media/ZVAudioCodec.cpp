/*
 * Turns recorder output into WAV, M4A and CAF files in the audio cache, reporting through the
 * caller's finish and error callbacks. The WAV path puts a header built here before the PCM
 * samples and writes the file in one atomic step. The M4A and CAF paths hand the file to the
 * platform converter with one AAC setting of 16 kHz mono. PCM to M4A chains the two: the WAV
 * step's finish callback starts the M4A conversion.
 */
#include "media/ZVAudioCodec.h"

#include <cstring>
#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "media/ZVPcmData.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioConverter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace {

foundation::Error codecError(const char* text) {
    // Every error raised here has code -1.
    return foundation::Error(text, -1);
}

// Least significant byte first, the little-endian order RIFF uses.
void put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A new file in the local audio cache, nothing left at its path.
std::string newAudioFile(const char* extension) {
    const std::string path =
        ZVDirectoryManager::sharedDirectoryManager().audioCacheNewFile(false, extension);
    std::error_code ignored;
    // Any leftover at the fresh path is removed first. A missing file is no problem here, so the
    // error code is ignored.
    std::filesystem::remove(path, ignored);
    return path;
}

av::AudioSettings aac16k() {
    av::AudioSettings settings;
    settings.format = av::AudioFormatId::Aac;
    settings.sampleRate = 16000;
    settings.channels = 1;
    return settings;
}

foundation::DispatchQueue& codecQueue() {
    // Created on first use and never destroyed.
    static auto* queue = new foundation::DispatchQueue("com.zorvel.audioCodec");
    return *queue;
}

}  // namespace

std::string ZVAudioCodec::wavHeader(std::uint32_t dataLength, std::uint16_t channels,
                                    std::uint32_t sampleRate, std::uint16_t bitsPerSample) {
    // Mono 16-bit gives 2 bytes per frame, so 16000 × 2 = 32000 bytes per second at 16 kHz. The
    // RIFF size counts the 36 header bytes after its own field.
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    std::string h;
    h.reserve(44);
    h += "RIFF";
    put(h, dataLength + 36, 4);
    h += "WAVEfmt ";
    put(h, 16, 4);
    put(h, 1, 2);
    put(h, channels, 2);
    put(h, sampleRate, 4);
    put(h, sampleRate * blockAlign, 4);
    put(h, blockAlign, 2);
    put(h, bitsPerSample, 2);
    h += "data";
    put(h, dataLength, 4);
    return h;
}

void ZVAudioCodec::convertPCMToWav(const std::string& path, OnFinish onFinish, OnError onError) {
    // A recording keeps its own rate and channels; raw input is 16 kHz mono.
    const auto pcm = ZVPcmData::readPcm16(path);
    const std::string output = newAudioFile("wav");
    // The data length is the byte count of the samples appended right after the header.
    if (pcm && foundation::FileManager::writeAtomically(
                   output, wavHeader(static_cast<std::uint32_t>(pcm->samples.size()),
                                     static_cast<std::uint16_t>(pcm->channels),
                                     static_cast<std::uint32_t>(pcm->sampleRate), 16) +
                               pcm->samples)) {
        // Reported on the caller's thread before this returns.
        if (onFinish) onFinish(output);
    } else if (onError) {
        onError(codecError("音频PCM转WAV失败"));
    }
}

void ZVAudioCodec::convertWavToM4A(const std::string& path, OnFinish onFinish, OnError onError) {
    foundation::Error error;
    auto asset = av::Asset::open(path, &error);
    if (!asset) {
        if (onError) onError(error);
        return;
    }
    // A file with no audio track fails before any output file is made.
    if (!asset->firstTrack(av::MediaType::Audio)) {
        if (onError) onError(codecError("音频转码出错，无法读文件"));
        return;
    }
    const std::string output = newAudioFile("m4a");
    auto converter = av::AudioConverter::make(path, output, aac16k(), av::AudioFileType::M4a);
    if (!converter) {
        if (onError) onError(codecError("音频转码出错，无法写文件"));
        return;
    }
    // Runs on the codec queue; the converter's own error is replaced by a fixed message.
    converter->convertAsync(codecQueue(),
                            [output, onFinish, onError](av::AudioConverter::Status status,
                                                        const std::optional<foundation::Error>&) {
                                if (status == av::AudioConverter::Status::Completed) {
                                    if (onFinish) onFinish(output);
                                } else if (onError) {
                                    onError(codecError("音频转码出错，导出文件失败"));
                                }
                            });
}

void ZVAudioCodec::convertPCMToM4A(const std::string& path, OnFinish onFinish, OnError onError) {
    // A failed WAV step reports through onError, and the M4A step never starts.
    convertPCMToWav(
        path,
        [onFinish, onError](const std::string& wav) { convertWavToM4A(wav, onFinish, onError); },
        onError);
}

void ZVAudioCodec::convertPCMToAAC(const std::string& path, OnFinish onFinish, OnError onError) {
    const std::string output = newAudioFile("caf");
    auto converter = av::AudioConverter::make(path, output, aac16k(), av::AudioFileType::Caf);
    // Blocks until the conversion ends; a converter that cannot be made reports the same export
    // error.
    if (converter && converter->convert() == av::AudioConverter::Status::Completed) {
        if (onFinish) onFinish(output);
    } else if (onError) {
        onError(codecError("音频转码出错，导出文件失败"));
    }
}
