/*
 * Draws a player's current item's frames into a layer, placed by a video gravity. Every frame
 * access goes through frameSource, which yields nothing unless a player is set and its current
 * item is ReadyToPlay. Readiness, the video rect and drawing all depend on that one check.
 */
#include "platform/ui/PlayerLayer.h"

#include "platform/av/FrameSource.h"
#include "platform/ui/render/ContentGeometry.h"

namespace ui {

std::shared_ptr<PlayerLayer> PlayerLayer::playerLayer(std::shared_ptr<av::Player> player) {
    auto layer = std::make_shared<PlayerLayer>();
    layer->setPlayer(std::move(player));
    return layer;
}

std::shared_ptr<Layer> PlayerLayer::cloneProperties() const {
    // The copy keeps the same player pointer and gravity, so the clone shows the same player.
    return std::shared_ptr<Layer>(new PlayerLayer(*this));
}

std::shared_ptr<av::FrameSource> PlayerLayer::frameSource() const {
    if (!player_) return nullptr;
    const auto& item = player_->currentItem();
    if (!item || item->status() != av::PlayerItem::Status::ReadyToPlay) return nullptr;
    return item->frameSource();
}

bool PlayerLayer::isReadyForDisplay() const {
    return frameSource() != nullptr;
}

gfx::Rect videoGravityRect(VideoGravity gravity, gfx::Size size, const gfx::Rect& bounds) {
    // Zero or negative picture dimensions, or empty bounds, give an empty rect, which drawContent
    // treats as nothing to draw.
    if (size.width <= 0 || size.height <= 0 || bounds.isEmpty()) return {};
    switch (gravity) {
        case VideoGravity::ResizeAspect:
            return contentRect(ContentMode::ScaleAspectFit, size, bounds);
        case VideoGravity::ResizeAspectFill:
            return contentRect(ContentMode::ScaleAspectFill, size, bounds);
        case VideoGravity::Resize:
            break;
    }
    // Resize stretches the picture to exactly the bounds.
    return bounds;
}

gfx::Rect PlayerLayer::videoRect() const {
    auto source = frameSource();
    // Without a source the size is empty, so the rect is empty too.
    return videoGravityRect(gravity_, source ? source->presentationSize() : gfx::Size{}, bounds());
}

void PlayerLayer::drawContent(gfx::Context& c, const ContentDrawing& drawing) const {
    auto source = frameSource();
    if (!source) return;
    const gfx::Rect rect = videoRect();
    if (rect.isEmpty()) return;
    const av::MediaTime time = player_->currentTime();
    // When the drawing may wait, frameAt is asked for the player's time; otherwise frameNear is.
    auto image = drawing.mayWait ? source->frameAt(time) : source->frameNear(time);
    if (!image) return;
    c.save();
    // Fill gravity can place the picture beyond the bounds, so the clip cuts off the overflow.
    c.clipToRect(drawing.bounds);
    c.drawImage(*image, rect);
    c.restore();
}

bool PlayerLayer::contentChangesWithTime() const {
    // Content counts as changing only while visible, ready and playing at a positive rate.
    return !isHidden() && player_ && player_->rate() > 0 && isReadyForDisplay();
}

}  // namespace ui
