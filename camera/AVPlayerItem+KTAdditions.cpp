/*
 * Keeps three values on a player item under private keys, so they live as long as the item holds
 * them, and adds two queries on the item's state and tracks.
 */
#include "camera/AVPlayerItem+KTAdditions.h"

namespace {

constexpr const char* kResourceViewKey = "resourceView";
constexpr const char* kSyncLayerKey = "syncLayer";
constexpr const char* kResourceSubViewKey = "resourceSubView";

}  // namespace

std::shared_ptr<ui::View> resourceView(const av::PlayerItem& item) {
    // The cast relies on only the matching setter writing each key; an unset key gives an empty
    // pointer.
    return std::static_pointer_cast<ui::View>(item.associatedObject(kResourceViewKey));
}

void setResourceView(av::PlayerItem& item, std::shared_ptr<ui::View> view) {
    item.setAssociatedObject(kResourceViewKey, std::move(view));
}

bool hasValidDuration(const av::PlayerItem& item) {
    // Both must hold: a ready item whose duration is still invalid gives false.
    return item.status() == av::PlayerItem::Status::ReadyToPlay && item.duration().isValid();
}

std::shared_ptr<ui::SynchronizedLayer> syncLayer(const av::PlayerItem& item) {
    return std::static_pointer_cast<ui::SynchronizedLayer>(item.associatedObject(kSyncLayerKey));
}

void setSyncLayer(av::PlayerItem& item, std::shared_ptr<ui::SynchronizedLayer> layer) {
    item.setAssociatedObject(kSyncLayerKey, std::move(layer));
}

std::shared_ptr<ui::View> resourceSubView(const av::PlayerItem& item) {
    return std::static_pointer_cast<ui::View>(item.associatedObject(kResourceSubViewKey));
}

void setResourceSubView(av::PlayerItem& item, std::shared_ptr<ui::View> view) {
    item.setAssociatedObject(kResourceSubViewKey, std::move(view));
}

void muteAudioTracks(av::PlayerItem& item, bool mute) {
    // Only tracks whose asset is audio change, and video tracks stay as they are; an item with no
    // tracks yet is left untouched.
    for (const auto& track : item.tracks())
        if (track->assetTrack().mediaType == av::MediaType::Audio) track->setEnabled(!mute);
}
