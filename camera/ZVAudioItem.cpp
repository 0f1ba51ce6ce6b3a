/*
 * Creates and updates the voice item of one recorded clip. The factories set the played and
 * reference paths and take the range from the file's first audio track. setAudioPath swaps in a
 * changed voice and skips its first 0.2 s. The remaining methods measure the reference file and
 * delete both files.
 */
#include "camera/ZVAudioItem.h"

#include "platform/foundation/FileManager.h"

std::shared_ptr<ZVAudioItem> ZVAudioItem::initWithAudioPath(const std::string& audioPath,
                                                            const std::string& pcmFilePath,
                                                            std::vector<long long> slientTimeNodes,
                                                            std::vector<long long> speakTimeNodes) {
    auto item = std::make_shared<ZVAudioItem>();
    item->loadURL(audioPath);
    item->setType(ZVRemixItemTypeAudio);
    item->audioPath_ = audioPath;
    item->pcmFilePath_ = pcmFilePath;
    item->slientTimeNodes_ = std::move(slientTimeNodes);
    item->speakTimeNodes_ = std::move(speakTimeNodes);
    item->setResourcePath(audioPath);
    if (const av::AssetTrack* track =
            item->asset() ? item->asset()->firstTrack(av::MediaType::Audio) : nullptr)
        item->setTimeRange(track->timeRange);
    return item;
}

std::shared_ptr<ZVAudioItem> ZVAudioItem::initWithURL(const std::string& path) {
    auto item = std::make_shared<ZVAudioItem>();
    item->loadURL(path);
    item->audioPath_ = path;
    item->pcmFilePath_ = path;
    item->setResourcePath(path);
    item->setType(ZVRemixItemTypeAudio);
    return item;
}

void ZVAudioItem::setAudioPath(const std::string& path) {
    audioPath_ = path;
    setAsset(av::Asset::open(path));
    const av::AssetTrack* track = asset() ? asset()->firstTrack(av::MediaType::Audio) : nullptr;
    // A missing track or invalid duration keeps the earlier range, although the path and asset
    // have already been replaced.
    if (!track || !track->timeRange.duration.isValid()) return;
    const av::TimeRange& range = track->timeRange;
    // The voice changer's output starts with 0.2 s that are not played; the
    // constant is the single-precision 0.2 the recording times were made with.
    const std::int32_t scale = range.duration.timescale;
    const av::MediaTime skip = ZVTruncatedTime(static_cast<double>(0.2f), scale);
    // The skip uses the track duration's timescale and is taken off the duration, so the range
    // still ends where the file ends.
    setTimeRange(av::TimeRange::make(skip, range.duration - skip));
}

double ZVAudioItem::getPcmWholeTime() const {
    const std::shared_ptr<av::Asset> pcm = av::Asset::open(pcmFilePath_);
    if (!pcm) return 0;
    // The PCM file is reopened on every call; a 2.5 s file, for example, gives 2500.0.
    return ZVSeconds(pcm->duration()) * 1000;
}

void ZVAudioItem::clearFiles() {
    // When both paths name the same file, as after initWithURL, the second pass finds the file
    // gone and skips it.
    for (const std::string& path : {audioPath_, pcmFilePath_})
        if (!path.empty() && foundation::FileManager::fileExists(path))
            foundation::FileManager::removeItem(path);
}
