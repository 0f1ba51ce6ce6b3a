#pragma once

#include <memory>

#include "platform/av/VideoPlayer.h"
#include "platform/ui/Layer.h"

namespace ui {

// How the picture fills a player layer's bounds.
enum class VideoGravity {
    ResizeAspect,      // fitted whole, letterboxed
    ResizeAspectFill,  // covering the bounds, the overflow cut off
    Resize,            // stretched to the bounds
};

// Where a picture of a size lies in bounds under a gravity; empty for an
// empty size or bounds.
gfx::Rect videoGravityRect(VideoGravity gravity, gfx::Size picture, const gfx::Rect& bounds);

// Shows the pictures of a player's current item: the frame at the player's
// time, upright, placed by the gravity and cut to the bounds. Several layers
// may show one player (inline and full screen); they share the item's frame
// source. Before the item is ready, or without video, it draws nothing.
// Main thread.
class PlayerLayer : public Layer {
  public:
    static std::shared_ptr<PlayerLayer> playerLayer(std::shared_ptr<av::Player> player = {});
    PlayerLayer() = default;

    const std::shared_ptr<av::Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<av::Player> player) { player_ = std::move(player); }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }

    // The item is ready and has a picture to show.
    bool isReadyForDisplay() const;
    // Where the picture lies in the bounds' coordinates (beyond them when
    // filling); empty when nothing shows.
    gfx::Rect videoRect() const;

    void drawContent(gfx::Context& context, const ContentDrawing& drawing) const override;
    bool contentChangesWithTime() const override;

  protected:
    PlayerLayer(const PlayerLayer&) = default;
    std::shared_ptr<Layer> cloneProperties() const override;

  private:
    std::shared_ptr<av::FrameSource> frameSource() const;

    std::shared_ptr<av::Player> player_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
};

}  // namespace ui
