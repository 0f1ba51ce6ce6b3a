/*
 * Turns 16-bit recordings into changed voices with SoundTouch. updataAudioFile reads the samples
 * on the object's own queue. process turns them into floats, feeds them through the processor in
 * blocks and converts the output back. doUpdate puts a WAV header in front, writes the file and
 * reports the new path or an error.
 */
#include "media/ZVSoundTouchObj.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/ZVDirectoryManager.h"
#include "media/ZVAudioCodec.h"
#include "media/ZVPcmData.h"
#include "platform/foundation/FileManager.h"

namespace {

// Dividing by 32768 maps a 16-bit sample into [-1, 1): -32768 becomes -1.0.
constexpr float kScale = 32768.0f;

void appendSamples(std::string& out, const float* samples, unsigned count) {
    const std::size_t at = out.size();
    out.resize(at + std::size_t(count) * 2);
    auto* dst = reinterpret_cast<std::int16_t*>(out.data() + at);
    for (unsigned i = 0; i < count; ++i) {
        // The value is rounded, then clamped, so an output of 1.0 (32768) becomes 32767 and does
        // not overflow.
        const float v = std::nearbyint(samples[i] * kScale);
        dst[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

}  // namespace

// Each object owns its own queue, and create() makes a new object on every call.
ZVSoundTouchObj::ZVSoundTouchObj()
    : processQueue_(std::make_unique<foundation::DispatchQueue>("com.zorvel.processSoundTouch")) {}

ZVSoundTouchObj::~ZVSoundTouchObj() = default;

std::string ZVSoundTouchObj::process(const std::string& samples, sountTouchConfig config,
                                     int channels) {
    soundtouch::SoundTouch processor;
    processor.setSampleRate(static_cast<unsigned>(config.sampleRate));
    processor.setChannels(static_cast<unsigned>(channels));
    processor.setTempoChange(config.tempoChange);
    processor.setPitchSemiTones(static_cast<int>(config.pitch));
    processor.setRateChange(config.rate);
    processor.setSetting(SETTING_SEQUENCE_MS, 40);
    processor.setSetting(SETTING_SEEKWINDOW_MS, 15);
    processor.setSetting(SETTING_OVERLAP_MS, 6);

    // The processor counts frames: one sample of every channel.
    const std::size_t width = static_cast<std::size_t>(channels);
    // Rounded down to whole frames: 5 stereo samples (10 bytes) give 4 samples, which is two
    // frames. A trailing half frame is dropped.
    const std::size_t count = samples.size() / 2 / width * width;
    constexpr std::size_t kFrames = 8192;
    std::string out;
    out.reserve(samples.size() + 4096);
    std::vector<float> block(kFrames * width);
    auto drain = [&] {
        unsigned got;
        // got counts frames, so got × width samples are converted and appended.
        while ((got = processor.receiveSamples(block.data(), unsigned(kFrames))) > 0)
            appendSamples(out, block.data(), got * unsigned(width));
    };
    // Fed in blocks, so the buffers stay small however long the recording.
    const auto* in = reinterpret_cast<const std::int16_t*>(samples.data());
    std::vector<float> feed(kFrames * width);
    for (std::size_t done = 0; done < count;) {
        // feed.size() and count are both multiples of width, so every block holds whole frames and
        // n / width loses nothing.
        const std::size_t n = std::min(feed.size(), count - done);
        for (std::size_t i = 0; i < n; ++i) feed[i] = in[done + i] / kScale;
        processor.putSamples(feed.data(), unsigned(n / width));
        done += n;
        // Draining after each block keeps the processor's ready output from building up while the
        // rest is fed.
        drain();
    }
    // Without the flush the processor keeps the last part of the voice.
    processor.flush();
    drain();
    return out;
}

void ZVSoundTouchObj::doUpdate(const std::string& samples, const std::string& toFile,
                               sountTouchConfig config, const OnFinish& onFinish,
                               const OnError& onError, int channels) {
    const std::string data = process(samples, config, channels);
    const std::string header = ZVAudioCodec::wavHeader(
        static_cast<std::uint32_t>(data.size()), static_cast<std::uint16_t>(channels),
        static_cast<std::uint32_t>(config.sampleRate), 16);
    if (foundation::FileManager::writeAtomically(toFile, header + data)) {
        if (onFinish) onFinish(toFile);
    } else if (onError) {
        onError(foundation::Error("变音存储失败", -1));
    }
}

void ZVSoundTouchObj::updataAudioFile(const std::optional<std::string>& path,
                                      sountTouchConfig config, OnFinish onFinish, OnError onError) {
    if (!path) return;
    auto self = shared_from_this();
    // The captured self keeps the object and its queue alive until the task has run, even if the
    // caller drops its own pointer.
    processQueue_->async([self, path = *path, config, onFinish, onError]() mutable {
        const std::string output =
            ZVDirectoryManager::sharedDirectoryManager().audioCacheNewFile(false, "caf");
        if (auto pcm = ZVPcmData::readPcm16(path)) {
            // For a raw file this is the 16 kHz default, so the config's rate is replaced in every
            // case.
            config.sampleRate = pcm->sampleRate;
            doUpdate(pcm->samples, output, config, onFinish, onError, pcm->channels);
        } else if (onError) {
            onError(foundation::Error("变音输入文件不存在", -2));
        }
        // The queue cannot be destroyed from its own thread: let go elsewhere.
        foundation::DispatchQueue::global().async([self = std::move(self)] {});
    });
}
