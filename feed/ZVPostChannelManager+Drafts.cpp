#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "feed/ZVPostChannelManager.h"
#include "platform/av/Asset.h"
#include "platform/foundation/DispatchQueue.h"

std::pair<double, double> ZVPostChannelManager::videoSize(const std::string& path) {
    auto asset = av::Asset::open(path);
    const av::AssetTrack* track = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
    if (!track) return {0, 0};
    const gfx::Size size = track->displaySize();
    return {size.width, size.height};
}

void ZVPostChannelManager::deleteVideoDraft(Number draftId) {
    if (!draftId) return;
    // The published video's draft and its files are no longer needed; the
    // files go on a background queue, as no screen holds the draft any more.
    ZVRemixManager::sharedInstance().queryRemixDraftById(
        *draftId, [](std::shared_ptr<ZVRemix> remix) {
            foundation::DispatchQueue::global().async([remix] {
                if (remix) remix->deleteAll();
            });
        });
}
