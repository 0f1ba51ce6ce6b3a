#include "platform/ui/SynchronizedLayer.h"

namespace ui {

double SynchronizedLayer::mediaTime() const {
    if (!item_) return 0;
    const av::MediaTime t = item_->currentTime();
    return t.isValid() ? t.seconds() : 0;
}

bool SynchronizedLayer::contentChangesWithTime() const {
    return !isHidden() && item_ && item_->isPlaying();
}

}  // namespace ui
