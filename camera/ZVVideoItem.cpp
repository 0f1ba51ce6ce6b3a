/*
 * Builds a camera clip from a file, with the first video track's time range, and can delete that
 * file.
 */
#include "camera/ZVVideoItem.h"

#include "platform/foundation/FileManager.h"

std::shared_ptr<ZVVideoItem> ZVVideoItem::initWithURL(const std::string& path) {
    auto item = std::make_shared<ZVVideoItem>();
    item->loadURL(path);
    item->setType(ZVRemixItemTypeVideo);
    item->fileURL_ = path;
    item->setResourcePath(path);
    const av::AssetTrack* track =
        item->asset() ? item->asset()->firstTrack(av::MediaType::Video) : nullptr;
    // No video track, or no asset loaded: the caller gets no clip.
    if (!track) return nullptr;
    item->setTimeRange(track->timeRange);
    return item;
}

void ZVVideoItem::clearFiles() {
    if (foundation::FileManager::fileExists(fileURL_))
        foundation::FileManager::removeItem(fileURL_);
}
