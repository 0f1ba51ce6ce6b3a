#pragma once

#include <memory>

#include "platform/ui/PlayerLayer.h"
#include "platform/ui/View.h"

// A view whose layer is a player layer: it shows the given player's picture,
// fitted whole (letterboxed) on black.
class ZVPlayerView : public ui::View {
  public:
    ZVPlayerView();
    explicit ZVPlayerView(const gfx::Rect& frame);

    const std::shared_ptr<av::Player>& player() const { return playerLayer().player(); }
    void setPlayer(std::shared_ptr<av::Player> player);
    ui::PlayerLayer& playerLayer() const { return *layerAs<ui::PlayerLayer>(); }
};
