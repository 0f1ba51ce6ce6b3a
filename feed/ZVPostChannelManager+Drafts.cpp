#include "camera/ZVRemix.h"
#include "camera/ZVRemixDatabase.h"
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

void ZVPostChannelManager::deleteVideoDraft(Number draftId, const std::string& draftStore) {
    if (!draftId || draftStore.empty()) return;
    // The publisher's store, whoever is signed in now: another user's draft
    // may have the same id.
    auto store = ZVRemixManager::sharedInstance().remixDao();
    if (store->databasePath() != draftStore) store = std::make_shared<ZVRemixDatabase>(draftStore);
    // The published video's draft and its files are no longer needed; the
    // files go on a background queue, as no screen holds the draft any more.
    store->queryRemixById(*draftId, [](std::shared_ptr<ZVRemix> remix) {
        foundation::DispatchQueue::global().async([remix] {
            if (remix) remix->deleteAll();
        });
    });
}
