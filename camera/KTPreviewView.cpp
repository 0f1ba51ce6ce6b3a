/*
 * Turns each camera frame into a ready picture on the capture queue. setImage filters the frame,
 * crops its centre to the drawable's aspect, draws it through the shared context and parks the
 * result in pending_. A single hop to the main queue moves it into shown_ and asks for a redraw,
 * and drawRect paints shown_ across the bounds. The filter can change from any thread, through
 * setFilter or the notification registered at creation.
 */
#include "camera/KTPreviewView.h"

#include <numbers>

#include "camera/KTCaptureGeometry.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Screen.h"

std::shared_ptr<KTPreviewView> KTPreviewView::create(gfx::Rect frame, KTSharedContext& context,
                                                     av::CaptureDevicePosition position) {
    // The observer needs the view's shared pointer, so it is registered after construction.
    auto view = std::make_shared<KTPreviewView>(frame, context, position);
    foundation::NotificationCenter::defaultCenter().addObserver(
        view, kFilterSelectionChangedNotification, &KTPreviewView::filterChanged);
    return view;
}

KTPreviewView::KTPreviewView(gfx::Rect frame, KTSharedContext& context,
                             av::CaptureDevicePosition position)
    : View(gfx::Rect{}), context_(&context) {
    setBackgroundColor(gfx::Color::black());
    // Frames come in the sensor's landscape: a quarter turn shows them upright.
    const auto mirror = position == av::CaptureDevicePosition::Front
                            ? gfx::AffineTransform::makeScale(-1, 1)
                            : gfx::AffineTransform::identity();
    setTransform(mirror.rotated(std::numbers::pi / 2));
    setFrame(frame);
    drawableScale_ = ui::Screen::main().scale();
    const gfx::Rect b = bounds();
    // Only the size is scaled: bounds of 375×667 on a scale-3 screen give a 1125×2001 drawable,
    // with the origin kept as it is.
    drawableBounds_ = {b.x(), b.y(), b.width() * drawableScale_, b.height() * drawableScale_};
}

std::shared_ptr<const av::ImageFilter> KTPreviewView::filter() const {
    std::lock_guard lock(mutex_);
    return filter_;
}

void KTPreviewView::setFilter(std::shared_ptr<const av::ImageFilter> filter) {
    std::lock_guard lock(mutex_);
    filter_ = std::move(filter);
}

void KTPreviewView::filterChanged(const foundation::Notification& notification) {
    setFilter(notification.object.as<const av::ImageFilter>());
}

void KTPreviewView::setImage(const std::shared_ptr<const gfx::PixelBuffer>& image) {
    if (!image) return;
    const auto filter = this->filter();
    std::shared_ptr<const gfx::PixelBuffer> output = filter ? filter->apply(image) : image;
    // A filter that yields nothing leaves the frame unfiltered rather than dropping it.
    if (!output) output = image;
    const gfx::Rect extent{0, 0, double(image->width), double(image->height)};
    const gfx::Rect crop = CenterCropRect(extent, drawableBounds_);
    auto picture = context_->drawImage(output, crop, drawableBounds_.size, drawableScale_);
    if (!picture) return;
    // One hop to main at a time: frames that come while it waits replace the
    // pending one instead of queueing a hop each.
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(picture);
        if (hopPending_) return;
        hopPending_ = true;
    }
    // The pointer is weak so that a pending hop never keeps a removed view alive; in that case the
    // hop does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak] {
        auto view = std::static_pointer_cast<KTPreviewView>(weak.lock());
        if (!view) return;
        {
            std::lock_guard lock(view->mutex_);
            // Clearing the flag under the same lock as the swap lets the next frame schedule a new
            // hop.
            view->shown_ = std::move(view->pending_);
            view->hopPending_ = false;
        }
        // This runs outside the lock, since shown_ is touched only on the main thread.
        view->setNeedsDisplay();
    });
}

void KTPreviewView::drawRect(gfx::Context& c, const gfx::Rect&) {
    // Nothing is drawn before the first frame, which leaves the black background showing.
    if (shown_) c.drawImage(*shown_, bounds());
}
