#include "feed/ZVPostChannelManager.h"
#include "platform/av/Asset.h"

std::pair<double, double> ZVPostChannelManager::videoSize(const std::string& path) {
    auto asset = av::Asset::open(path);
    const av::AssetTrack* track = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
    if (!track) return {0, 0};
    const gfx::Size size = track->displaySize();
    return {size.width, size.height};
}

void ZVPostChannelManager::deleteVideoDraft(Number /*draftId*/) {
    // PLACEHOLDER: no video-draft store yet, so no draft is found and nothing is deleted.
}
