#pragma once

#include <memory>

#include "platform/av/VideoPlayer.h"
#include "platform/ui/Layer.h"

namespace ui {

// A layer whose sublayers' animations run on a player item's time: they
// follow play, pause and seeking, and a begin time is seconds of the media
// (0 its start, whenever the animation was added). A view's backing layer or
// a sublayer. Main thread.
class SynchronizedLayer : public Layer {
  public:
    static std::shared_ptr<SynchronizedLayer> synchronizedLayerWithPlayerItem(
        std::shared_ptr<av::PlayerItem> item) {
        auto layer = std::make_shared<SynchronizedLayer>();
        layer->setPlayerItem(std::move(item));
        return layer;
    }
    SynchronizedLayer() = default;

    std::shared_ptr<av::PlayerItem> playerItem() const { return item_ ? item_ : weakItem_.lock(); }
    void setPlayerItem(std::shared_ptr<av::PlayerItem> item) {
        item_ = std::move(item);
        weakItem_.reset();
    }
    // Follows the item without keeping it: for a layer that the item itself
    // keeps (an overlay attached to it). Once the item is gone the time is 0.
    void setPlayerItemWeakly(const std::shared_ptr<av::PlayerItem>& item) {
        item_.reset();
        weakItem_ = item;
    }
    // The item's time in seconds; 0 without an item.
    double mediaTime() const;

    // Its sublayers move while the item plays.
    bool contentChangesWithTime() const override;

  protected:
    SynchronizedLayer(const SynchronizedLayer&) = default;
    std::shared_ptr<Layer> cloneProperties() const override {
        return std::shared_ptr<Layer>(new SynchronizedLayer(*this));
    }

  private:
    std::shared_ptr<av::PlayerItem> item_;
    std::weak_ptr<av::PlayerItem> weakItem_;
};

}  // namespace ui
