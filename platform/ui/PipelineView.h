#pragma once

#include <memory>
#include <mutex>

#include "platform/av/PipelineFilter.h"
#include "platform/ui/View.h"

namespace ui {

// Shows the newest frame of a pipeline, filling its bounds (the overflow cut
// off evenly), over black. Frames arrive on the pipeline's queue; at most one
// hop to the main queue is pending at a time and it shows whatever frame is
// newest when it runs, so a slow main thread skips frames instead of queueing
// them.
class PipelineView : public View, public av::PipelineTarget {
  public:
    static std::shared_ptr<PipelineView> create(gfx::Rect frame);
    explicit PipelineView(gfx::Rect frame);

    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                  av::MediaTime time) override;
    // Main thread: the frame on screen; none before the first.
    const std::shared_ptr<const gfx::PixelBuffer>& shownFrame() const { return shown_; }

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::mutex mutex_;
    std::shared_ptr<const gfx::PixelBuffer> pending_;
    bool hopPending_ = false;
    std::shared_ptr<const gfx::PixelBuffer> shown_;
};

}  // namespace ui
