/*
 * Compares the durations of two media files, and hands one recording to a new SoundTouch object
 * that processes it and reports the output path.
 */
#include "media/ZVSoundChange.h"

#include "platform/av/Asset.h"

std::optional<double> ZVSoundChange::rateFactor(const std::string& oldPath,
                                                const std::string& newPath) {
    auto before = av::Asset::open(oldPath);
    auto after = av::Asset::open(newPath);
    if (!before || !after) return std::nullopt;
    const double newSeconds = after->duration().seconds();
    // Rejects zero, negative and NaN durations, so the division is defined: 10 s before and 8 s
    // after give 1.25.
    if (!(newSeconds > 0)) return std::nullopt;
    return before->duration().seconds() / newSeconds;
}

void ZVSoundChange::processFile(const std::string& pcmFilePath, sountTouchConfig config,
                                std::function<void(std::string path)> onFinish, OnError onError) {
    ZVSoundTouchObj::create()->updataAudioFile(pcmFilePath, config, std::move(onFinish),
                                               std::move(onError));
}
