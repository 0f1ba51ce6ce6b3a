#include "camera/ZVPlayerView.h"

ZVPlayerView::ZVPlayerView() : ZVPlayerView(gfx::Rect{}) {}

ZVPlayerView::ZVPlayerView(const gfx::Rect& frame)
    : ui::View(frame, ui::PlayerLayer::playerLayer()) {}

void ZVPlayerView::setPlayer(std::shared_ptr<av::Player> player) {
    playerLayer().setPlayer(std::move(player));
    setNeedsDisplay();
}
