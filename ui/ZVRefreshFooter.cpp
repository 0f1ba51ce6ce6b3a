/*
 * Sets the footer's images: none while idle, the header's loop while pulling or refreshing; hides
 * the state label.
 */
#include "ui/ZVRefreshFooter.h"

#include "ui/ZVRefreshHeader.h"

void ZVRefreshFooter::prepare() {
    RefreshBackFooter::prepare();
    setImages({}, ui::RefreshState::Idle);
    auto loop = ZVRefreshHeader::refreshingFrames();
    setImages(loop, ui::RefreshState::Pulling);
    setImages(loop, ui::RefreshState::Refreshing);
    stateLabel()->setHidden(true);
}
