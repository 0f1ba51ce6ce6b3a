#pragma once

#include <memory>
#include <mutex>

#include "camera/KTSharedContext.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/ImageFilter.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/View.h"

// Takes the camera's frames.
class KTImageTarget {
  public:
    virtual ~KTImageTarget() = default;
    virtual void setImage(const std::shared_ptr<const gfx::PixelBuffer>& image) = 0;
};

// Posted (any thread) with the filter (std::shared_ptr<const av::ImageFilter>)
// the previews and movie writers of the filter camera use from then on; no
// object means none.
inline constexpr const char* kFilterSelectionChangedNotification =
    "zorvel_filter_selection_changed";

// The filter camera's live picture: each (landscape) camera frame through the
// filter, its centre cut to the drawable's shape and drawn at the screen's
// scale, shown a quarter turn clockwise, mirrored for the front camera.
// Frames arrive on the capture queue and are filtered and drawn there; the
// main queue only swaps the picture shown.
class KTPreviewView : public ui::View, public KTImageTarget {
  public:
    // The position is the camera's: Front mirrors.
    static std::shared_ptr<KTPreviewView> create(gfx::Rect frame, KTSharedContext& context,
                                                 av::CaptureDevicePosition position);
    KTPreviewView(gfx::Rect frame, KTSharedContext& context, av::CaptureDevicePosition position);

    // Any thread.
    std::shared_ptr<const av::ImageFilter> filter() const;
    void setFilter(std::shared_ptr<const av::ImageFilter> filter);
    KTSharedContext& coreImageContext() const { return *context_; }
    void setCoreImageContext(KTSharedContext& context) { context_ = &context; }
    // The bounds' origin with the drawable's size in pixels, fixed at creation.
    const gfx::Rect& drawableBounds() const { return drawableBounds_; }

    // Capture queue.
    void setImage(const std::shared_ptr<const gfx::PixelBuffer>& image) override;
    // The notification's object becomes the filter.
    void filterChanged(const foundation::Notification& notification);

    // Main thread: the picture on screen, the drawable's size; none before
    // the first frame.
    const gfx::ImagePtr& shownPicture() const { return shown_; }
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    mutable std::mutex mutex_;  // guards filter_, pending_ and hopPending_
    std::shared_ptr<const av::ImageFilter> filter_;
    gfx::ImagePtr pending_;
    bool hopPending_ = false;
    KTSharedContext* context_;
    gfx::Rect drawableBounds_;
    double drawableScale_ = 1;
    gfx::ImagePtr shown_;
};
