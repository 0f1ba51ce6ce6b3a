/*
 * Carries pixel buffers from a pipeline's queue to the main thread and draws the newest one
 * aspect-filled. newFrame stores each buffer in pending_ under mutex_ and posts a main-queue task
 * only when hopPending_ is false. That task moves pending_ into shown_, clears the flag and asks
 * for a redraw.
 */
#include "platform/ui/PipelineView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Context.h"
#include "platform/ui/render/ContentGeometry.h"

namespace ui {

std::shared_ptr<PipelineView> PipelineView::create(gfx::Rect frame) {
    return std::make_shared<PipelineView>(frame);
}

PipelineView::PipelineView(gfx::Rect frame) : View(frame) {
    setBackgroundColor(gfx::Color::black());
}

void PipelineView::newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame, av::MediaTime) {
    {
        std::lock_guard lock(mutex_);
        pending_ = frame;
        // A hop already queued will pick up this newer frame when it runs.
        if (hopPending_) return;
        hopPending_ = true;
    }
    std::weak_ptr<View> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak] {
        // The view may have been destroyed before the hop runs, in which case the frame is
        // dropped.
        auto view = std::static_pointer_cast<PipelineView>(weak.lock());
        if (!view) return;
        {
            std::lock_guard lock(view->mutex_);
            view->shown_ = std::move(view->pending_);
            view->hopPending_ = false;
        }
        view->setNeedsDisplay();
    });
}

void PipelineView::drawRect(gfx::Context& c, const gfx::Rect&) {
    // Until the first frame arrives, only the black background shows.
    if (!shown_) return;
    const gfx::Rect b = bounds();
    const gfx::Rect to = contentRect(ContentMode::ScaleAspectFill,
                                     {double(shown_->width), double(shown_->height)}, b);
    const gfx::Image image(shown_, 1.0, gfx::ImageOrientation::Up);
    c.save();
    c.clipToRect(b);
    c.drawImage(image, to);
    c.restore();
}

}  // namespace ui
