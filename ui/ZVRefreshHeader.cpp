/*
 * Builds the header's animation frames from numbered image names and installs them for each
 * refresh state in prepare, hiding both text labels.
 */
#include "ui/ZVRefreshHeader.h"

namespace {

std::vector<gfx::ImagePtr> frames(long first, long last) {
    std::vector<gfx::ImagePtr> images;
    for (long n = first; n <= last; ++n)
        images.push_back(gfx::Image::named(ZVRefreshHeader::frameName(n)));
    return images;
}

}  // namespace

std::string ZVRefreshHeader::frameName(long n) {
    // Only single digits get the longer prefix: 5 gives loading_00005 and 12 gives loading_00012;
    // -2 is also below 10, so it gives loading_0000-2.
    return (n < 10 ? "loading_0000" : "loading_000") + std::to_string(n);
}

std::vector<gfx::ImagePtr> ZVRefreshHeader::idleFrames() {
    return frames(-2, 25);
}

// Frame 26 is left out of the loop.
std::vector<gfx::ImagePtr> ZVRefreshHeader::refreshingFrames() {
    return frames(27, 37);
}

void ZVRefreshHeader::prepare() {
    RefreshHeader::prepare();
    setImages(idleFrames(), ui::RefreshState::Idle);
    auto loop = refreshingFrames();
    setImages(loop, ui::RefreshState::Pulling);
    setImages(loop, ui::RefreshState::Refreshing);
    lastUpdatedTimeLabel()->setHidden(true);
    stateLabel()->setHidden(true);
}
