/*
 * Renders one export frame: the frame's picture is snapshotted for the video layer before the
 * clear, then the parent tree draws over black at the frame's time.
 */
#include "platform/ui/VideoCompositionLayerTool.h"

namespace ui {

void VideoCompositionLayerTool::composeFrame(gfx::BitmapSurface& frame, const av::MediaTime& time) {
    std::lock_guard lock(mutex_);
    LayerRenderOptions options;
    options.time = time.isValid() ? time.seconds() : 0;
    options.mediaTimeline = true;
    options.yUp = true;
    options.mirroredText = true;
    options.videoLayer = videoLayer_.get();
    options.videoPicture = frame.makeImage();
    frame.clear(gfx::Color::black());
    gfx::Context& c = frame.context();
    c.save();
    // Origin at the bottom, y up.
    c.translate(0, frame.size().height);
    c.scale(1, -1);
    renderer_.renderLayer(*parentLayer_, c, options);
    c.restore();
}

}  // namespace ui
