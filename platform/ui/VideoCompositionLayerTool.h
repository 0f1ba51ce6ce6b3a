#pragma once

#include <memory>
#include <mutex>

#include "platform/av/VideoComposition.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/Renderer.h"

namespace ui {

// The animation tool of an export: each composed frame is drawn in the video
// layer's place, then the parent layer's tree over it as it shows at the
// frame's media time (an animation with begin time 0 starts at the media's
// start). The tree is drawn in the video's space with y up, as the platform
// does: a geometry-flipped parent turns its sublayers back to y down, and
// what views draw themselves (a label's text) comes out mirrored top to
// bottom, so a label scaled by (1, -1) there reads upright; pictures and
// layer contents show upright. The export calls it on its own thread: leave
// the layer tree alone while it runs.
class VideoCompositionLayerTool : public av::VideoCompositionAnimationTool {
  public:
    static std::shared_ptr<VideoCompositionLayerTool> make(std::shared_ptr<Layer> videoLayer,
                                                           std::shared_ptr<Layer> parentLayer) {
        return std::make_shared<VideoCompositionLayerTool>(std::move(videoLayer),
                                                           std::move(parentLayer));
    }
    VideoCompositionLayerTool(std::shared_ptr<Layer> videoLayer, std::shared_ptr<Layer> parentLayer)
        : videoLayer_(std::move(videoLayer)), parentLayer_(std::move(parentLayer)) {}

    const std::shared_ptr<Layer>& videoLayer() const { return videoLayer_; }
    const std::shared_ptr<Layer>& parentLayer() const { return parentLayer_; }

    void composeFrame(gfx::BitmapSurface& frame, const av::MediaTime& time) override;

  private:
    std::shared_ptr<Layer> videoLayer_;
    std::shared_ptr<Layer> parentLayer_;
    std::mutex mutex_;
    Renderer renderer_;
};

}  // namespace ui
