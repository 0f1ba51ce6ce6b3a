/*
 * Reads the player item's clock in seconds, 0 without an item or a valid time, and reports change
 * only while visible and playing.
 */
#include "platform/ui/SynchronizedLayer.h"

namespace ui {

double SynchronizedLayer::mediaTime() const {
    const auto item = playerItem();
    if (!item) return 0;
    const av::MediaTime t = item->currentTime();
    return t.isValid() ? t.seconds() : 0;
}

bool SynchronizedLayer::contentChangesWithTime() const {
    const auto item = playerItem();
    return !isHidden() && item && item->isPlaying();
}

}  // namespace ui
