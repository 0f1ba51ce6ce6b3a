#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

namespace foundation {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class ScrollView;

// How much of its speed a flicked scroll keeps per millisecond.
inline constexpr double ScrollViewDecelerationRateNormal = 0.998;
inline constexpr double ScrollViewDecelerationRateFast = 0.99;

// What a scroll view tells about its scrolling and zooming; every method is
// optional. Velocities are in points per millisecond, as the platform gives them.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // The offset the scroll will come to rest at; the delegate may move it.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, gfx::Point velocity,
                                           gfx::Point& targetContentOffset) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    // After setContentOffset(…, true) or an animated scroll to a row or item.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    // The view that zooming scales; none means the view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) {
        return nullptr;
    }
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
};

// Watches a scroll view without taking its delegate (pull-to-refresh
// controls): told after every change of the offset and of the content size.
class ScrollViewObserver {
  public:
    virtual ~ScrollViewObserver() = default;
    virtual void scrollViewContentOffsetDidChange(ScrollView& scrollView) {}
    virtual void scrollViewContentSizeDidChange(ScrollView& scrollView) {}
};

// A view whose bounds origin is the offset of a larger content. A person
// drags it through its pan recognizer (rubber-banding past the edges unless
// bounces is off); after the finger lifts it decelerates, snaps to a page or
// bounces back, driven by the run loop's clock.
class ScrollView : public View {
  public:
    ScrollView();
    explicit ScrollView(const gfx::Rect& frame);
    ~ScrollView() override;

    // ---- Content
    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    // Moves the content at once; a deceleration in progress goes on.
    void setContentOffset(gfx::Point offset);
    // Stops any scrolling in progress, then moves there; animated, it ends
    // with scrollViewDidEndScrollingAnimation.
    void setContentOffset(gfx::Point offset, bool animated);
    // Room around the content that the screen asks for.
    const gfx::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const gfx::EdgeInsets& inset);
    // The room the content scrolls within, the offset running from (-left,
    // -top): the content inset plus the safe area along the axis the view
    // scrolls (vertically, unless it only scrolls sideways), so the content
    // ends clear of a bar that lies over the view's edge. Its subviews get
    // the rest of the safe area.
    gfx::EdgeInsets adjustedContentInset() const;
    const gfx::EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const gfx::EdgeInsets& inset);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on);

    // ---- Behaviour
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);
    // Pages are the scroll view's own size.
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    // Drag along the axis even when the content fits.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    // Whether a tap on the status bar scrolls this view to its top.
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    // A drag that starts along one axis stays on it.
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);

    // ---- Zoom (needs the delegate's viewForZoomingInScrollView)
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    // Shows the rectangle (in the zoomed view's own coordinates) as large as
    // the scale limits allow, centred.
    void zoomToRect(const gfx::Rect& rect, bool animated);
    bool isZooming() const { return zooming_; }
    // A pinch may go a little past the limits and springs back.
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }

    // ---- State
    // A finger is down on the scroll view.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Observers are held weakly and told in the order they were added.
    void addObserver(std::weak_ptr<ScrollViewObserver> observer);
    void removeObserver(const ScrollViewObserver* observer);

    // ---- Window host entry points
    // A mouse wheel or trackpad scroll: moves the content by (dx, dy)
    // points within its range. A paging view settles on a page once the
    // wheel rests.
    void scrollWheel(double dx, double dy);
    // A trackpad pinch: multiplies the zoom scale, keeping the point (in this
    // view's bounds coordinates) under the pointer.
    void magnify(double factor, gfx::Point location);
    // Sends a wheel scroll at a point of `root` to the innermost scroll view
    // there that can move along it. Returns whether one took it.
    static bool sendScrollWheel(View& root, gfx::Point point, double dx, double dy);
    // A tap on the status bar: the one visible scroll view under `root` that
    // scrolls to top does so. Returns whether one did.
    static bool scrollToTopFromStatusBar(View& root);

    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

  protected:
    gfx::EdgeInsets safeAreaInsetsForSubviews() const override;
    // Lists that lay out their own content call this first: a change of the
    // view's size or safe area brings the offset back within range.
    void layoutSubviews() override;
    // Range of the content offset.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    // Whether the last touch-down stopped a scroll in progress (its tap is
    // not meant for the content).
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }

    // Hooks for lists built on scrolling.
    virtual void willBeginDragging() {}
    // Where a flick comes to rest; velocity in points per millisecond.
    virtual gfx::Point targetContentOffsetForDragEnd(gfx::Point proposed, gfx::Point velocity) {
        return proposed;
    }

  private:
    class Pan;
    friend class Pan;
    struct Motion;

    // The part of the safe area the content scrolls clear of.
    gfx::EdgeInsets safeAreaAdjustment() const;
    gfx::EdgeInsets safeAreaAdjustment(const gfx::EdgeInsets& safe) const;

    void handlePan();
    void beginDrag();
    void dragTo(gfx::Point translation);
    void endDrag(gfx::Point velocity);
    void touchDown();
    void touchUp(bool dragged);
    gfx::Point pagingTarget(gfx::Point velocity) const;
    gfx::Point clampOffset(gfx::Point offset) const;
    void settle();
    // At rest, an offset the range no longer holds moves back inside it, as
    // after content that got shorter; a drag or motion keeps its own course.
    void keepOffsetInRange();

    void startMotion(int kind, gfx::Point to, double duration, double toScale = 0);
    void tick();
    void stopMotion();
    void finishMotion();

    std::shared_ptr<View> zoomView();
    void applyZoomScale(double scale, gfx::Point anchorInBounds, bool overshoot = false);
    void layoutZoomView(View& view, double scale);

    void didScroll();
    std::vector<std::shared_ptr<ScrollViewObserver>> liveObservers() const;
    void updateIndicators();
    void setIndicatorsShown(bool shown);
    void scheduleWheelRest();

    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    gfx::EdgeInsets indicatorInsets_;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollsToTop_ = true;
    bool directionalLock_ = false;
    double decelerationRate_ = ScrollViewDecelerationRateNormal;

    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double zoomScale_ = 1;
    bool zooming_ = false;
    bool bouncesZoom_ = true;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool touchStoppedScrolling_ = false;
    bool indicatorsShown_ = false;
    gfx::Point dragStart_;
    gfx::Point pageAtDragStart_;
    // The geometry the offset's range was last checked against.
    gfx::Size rangeCheckedSize_;
    gfx::EdgeInsets rangeCheckedInset_;
    int lockedAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical

    std::unique_ptr<Motion> motion_;
    std::shared_ptr<foundation::Timer> ticker_;
    std::shared_ptr<foundation::Timer> wheelRest_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<Layer> horizontalIndicator_;
    std::shared_ptr<Layer> verticalIndicator_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewObserver>> observers_;
};

}  // namespace ui
