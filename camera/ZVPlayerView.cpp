#include "camera/ZVPlayerView.h"

ZVPlayerView::ZVPlayerView() : ZVPlayerView(gfx::Rect{}) {}

// Black behind the picture, as the view is set up when it comes from a nib.
ZVPlayerView::ZVPlayerView(const gfx::Rect& frame)
    : ui::View(frame, ui::PlayerLayer::playerLayer()) {
    setBackgroundColor(gfx::Color::black());
}

void ZVPlayerView::setPlayer(std::shared_ptr<av::Player> player) {
    playerLayer().setVideoGravity(ui::VideoGravity::ResizeAspect);
    playerLayer().setPlayer(std::move(player));
    setNeedsDisplay();
}
