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

    const std::shared_ptr<av::PlayerItem>& playerItem() const { return item_; }
    void setPlayerItem(std::shared_ptr<av::PlayerItem> item) { item_ = std::move(item); }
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
};

}  // namespace ui
