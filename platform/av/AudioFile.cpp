/*
 * Whole-file helpers built on the decoder and file writer. audioFileTypeForPath maps a path's
 * extension to a container. info reads container and stream facts through the decoder's FFmpeg
 * context. readPcm pulls interleaved float blocks from the decoder and stores them as Int16 or
 * Float32 bytes. writePcm does the reverse, turning stored samples back into float blocks for a
 * linear-PCM writer.
 */
#include "platform/av/AudioFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/AudioFileWriter.h"

namespace av {

using namespace detail;

// Compares the extension after lowercasing, so "Take.WAV" gives Wav and "clip.M4A" gives M4a. A
// path with no extension, or any other one such as "notes.mp3", yields fallback.
AudioFileType audioFileTypeForPath(const std::string& path, AudioFileType fallback) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char cast keeps std::tolower defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".wav" || ext == ".wave") return AudioFileType::Wav;
    if (ext == ".caf") return AudioFileType::Caf;
    if (ext == ".m4a" || ext == ".mp4") return AudioFileType::M4a;
    if (ext == ".aac") return AudioFileType::Adts;
    return fallback;
}

std::optional<AudioFileInfo> AudioFile::info(const std::string& path, foundation::Error* error) {
    auto decoder = AudioDecoder::open(path, 0, 0, error);
    if (!decoder) return std::nullopt;
    AudioFileInfo info;
    AVFormatContext* ctx = decoder->input();
    info.containerName = ctx->iformat->name;
    info.audioTrackCount = decoder->trackCount();
    // FFmpeg's pick among the audio streams; when it finds none the result is negative, and codec,
    // rate and channels keep their empty or zero defaults.
    int best = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (best >= 0) {
        const AVCodecParameters* p = ctx->streams[best]->codecpar;
        info.codecName = avcodec_get_name(p->codec_id);
        info.sampleRate = p->sample_rate;
        info.channels = p->ch_layout.nb_channels;
    }
    // When the decoder only estimates the duration, the file is scanned for an exact one.
    info.duration = decoder->durationIsEstimate() ? scanAudioDuration(path) : decoder->duration();
    return info;
}

std::optional<PcmData> AudioFile::readPcm(const std::string& pathOrUrl, const PcmFormat& format,
                                          foundation::Error* error) {
    auto decoder = AudioDecoder::open(pathOrUrl, format.sampleRate, format.channels, error);
    if (!decoder) return std::nullopt;
    PcmData out;
    out.format = format;
    // The result carries the rate and channel count the decoder actually delivers; only sampleType
    // is taken from format unchanged.
    out.format.sampleRate = decoder->sampleRate();
    out.format.channels = decoder->channels();
    const int ch = decoder->channels();
    std::vector<float> block(4096 * size_t(ch));
    for (;;) {
        // Reads up to 4096 interleaved frames. A negative count abandons everything read so far,
        // and zero ends the loop.
        long n = decoder->read(block.data(), 4096, error);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // Appends at the current end: a stereo block of 4096 frames is 8192 samples, so 16384
        // bytes as Int16 or 32768 as Float32.
        size_t samples = size_t(n) * ch;
        size_t at = out.bytes.size();
        if (format.sampleType == SampleType::Int16) {
            out.bytes.resize(at + samples * 2);
            floatToInt16(block.data(), reinterpret_cast<std::int16_t*>(out.bytes.data() + at),
                         samples);
        } else {
            out.bytes.resize(at + samples * 4);
            std::memcpy(out.bytes.data() + at, block.data(), samples * 4);
        }
    }
    return out;
}

bool AudioFile::writePcm(const std::string& path, const PcmData& pcm, AudioFileType type,
                         foundation::Error* error) {
    // M4A and ADTS are refused before any file is created.
    if (type != AudioFileType::Wav && type != AudioFileType::Caf) {
        if (error)
            *error = mediaError(kMediaErrorUnsupported, "PCM goes into WAV or CAF files only");
        return false;
    }
    AudioSettings settings;
    settings.format = AudioFormatId::LinearPcm;
    settings.sampleRate = pcm.format.sampleRate;
    settings.channels = pcm.format.channels;
    settings.isFloat = pcm.format.sampleType == SampleType::Float32;
    settings.bitDepth = settings.isFloat ? 32 : 16;
    auto writer = AudioFileWriter::open(path, type, settings, pcm.format.sampleRate,
                                        pcm.format.channels, error);
    if (!writer) return false;
    const size_t frames = pcm.frameCount();
    const int ch = pcm.format.channels;
    constexpr size_t kBlock = 4096;
    std::vector<float> block(kBlock * ch);
    // Feeds the writer 4096-frame blocks, the last one shorter: 10000 frames go as 4096, 4096 and
    // 1808.
    for (size_t at = 0; at < frames; at += kBlock) {
        size_t n = std::min(kBlock, frames - at);
        if (settings.isFloat) {
            std::memcpy(block.data(), pcm.floatSamples() + at * ch, n * ch * 4);
        } else {
            // Int16 samples are widened to float because the writer takes float blocks; the 16-bit
            // depth set above decides what is stored.
            int16ToFloat(pcm.int16Samples() + at * ch, block.data(), n * ch);
        }
        if (!writer->write(block.data(), long(n), error)) return false;
    }
    return writer->finish(error);
}

}  // namespace av
