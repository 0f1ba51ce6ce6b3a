/*
 * Scrolls, pages and zooms a view whose bounds origin is the content offset, and handles wheel
 * scrolling and the status-bar scroll to top. A Pan recognizer drives drags through handlePan to
 * beginDrag, dragTo and endDrag, and reports finger down and up through touchDown and touchUp.
 * endDrag, settle or an animated call gives startMotion a target. startMotion runs a repeating
 * timer at 60 Hz that calls tick until finishMotion tells the delegate which kind of motion ended.
 * There is one Motion at a time; stopMotion drops it and its timer, and each new drag, wheel step
 * or animation calls it first. Offsets stay between minimumContentOffset and maximumContentOffset
 * except while tracking, dragging, moving or zooming, and every change goes through
 * setContentOffset, which updates the indicators and tells the delegate and the observers.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace ui {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// The ticker period, about 16.7 ms.
constexpr double kFrameInterval = 1.0 / 60;
// A flick slower than this (points per millisecond) pages to the nearest page.
constexpr double kPagingFlickSpeed = 0.3;
// Used for settling back into range and as the shortest deceleration that starts outside the
// range.
constexpr double kBounceDuration = 0.4;
constexpr double kAnimatedScrollDuration = 0.3;
// Quiet time after the last wheel or magnify event before the gesture counts as ended.
constexpr double kWheelRestDelay = 0.15;
// How far past its limits a pinch may stretch the zoom scale (a factor).
constexpr double kZoomBounceSlack = 1.25;
// Indicator geometry in points; the minimum length is capped at the track length in
// updateIndicators.
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorMargin = 3;
constexpr double kIndicatorMinLength = 36;
// How long a finger rests before the content under it gets the touch.
constexpr double kContentTouchDelay = 0.15;

// The kind picks the easing in tick (kDecelerate eases out, the others ease in and out) and the
// delegate callback in finishMotion.
enum MotionKind { kDecelerate, kAnimate, kScrollToTop, kZoom };

double now() {
    return foundation::RunLoop::main().now();
}

// How far the content follows a finger that pulls it `overshoot` points past
// its edge, in a view `dimension` points long: less and less, never more
// than the dimension.
double rubberBand(double overshoot, double dimension) {
    // A zero or negative dimension gives no stretch and avoids dividing by zero. Example: 100
    // points past the edge in a 600-point view gives (1 - 1/1.0917) × 600 ≈ 50.4, so the content
    // moves about half as far as the finger.
    if (dimension <= 0) return 0;
    return (1 - 1 / (overshoot * 0.55 / dimension + 1)) * dimension;
}

// A cubic ease-out; its slope at t = 0 is 3, which endDrag uses to match the finger's speed.
double easeOut(double t) {
    return 1 - std::pow(1 - t, 3);
}
// A symmetric cubic: it passes 0.5 at t = 0.5 and is flat at both ends.
double easeInOut(double t) {
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

}  // namespace

// The scroll view's drag recognizer: besides the pan, it tells the scroll
// view when a finger lands and lifts.
class ScrollView::Pan : public PanGestureRecognizer {
  public:
    using PanGestureRecognizer::PanGestureRecognizer;
    // Cancels a pending content delay so its timer does not outlive the recognizer.
    ~Pan() override { cancelContentDelay(); }

  protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override {
        // The touch counts as first when the touches the recognizer tracks are exactly these; only
        // then are content touches held and the scroll view told a finger is down.
        const bool first = numberOfTouches() == touches.size();
        if (first) holdContentTouches();
        PanGestureRecognizer::touchesBegan(touches, event);
        if (auto sv = scrollView(); sv && first) sv->touchDown();
    }
    void touchesEnded(const TouchSet& touches, const Event& event) override {
        // Both values are read before the base call so they describe the recognizer as the lift
        // found it.
        const bool dragged = state() != GestureState::Possible;
        const bool last = numberOfTouches() <= touches.size();
        PanGestureRecognizer::touchesEnded(touches, event);
        // touchUp is sent only when the last finger lifts.
        if (auto sv = scrollView(); sv && last) sv->touchUp(dragged);
    }
    void touchesCancelled(const TouchSet& touches, const Event& event) override {
        const bool dragged = state() != GestureState::Possible;
        PanGestureRecognizer::touchesCancelled(touches, event);
        // A cancel always ends the touch, whatever the finger count.
        if (auto sv = scrollView()) sv->touchUp(dragged);
    }
    // A recognizer that won the touch (a tap on a row) fails this one, which
    // then sees no lift: the finger is up all the same once it resets.
    void reset() override {
        PanGestureRecognizer::reset();
        cancelContentDelay();
        setDelaysTouchesBegan(false);
        // isTracking is false once touchUp has already run, so a lift is never reported twice.
        if (auto sv = scrollView(); sv && sv->isTracking()) sv->touchUp(false);
    }

  private:
    // As on the phone, a finger that lands on a view that can scroll reaches
    // the content only once it rests a moment or lifts: a drag that starts
    // first is the scroll view's alone, so a cell that acts on touch-down
    // does not act under a drag.
    void holdContentTouches() {
        cancelContentDelay();
        auto sv = scrollView();
        // A view that cannot scroll along either axis passes touches to its content at once.
        const bool mayDrag = sv && sv->isScrollEnabled() &&
                             (sv->canScrollVertically() || sv->canScrollHorizontally());
        setDelaysTouchesBegan(mayDrag);
        if (!mayDrag) return;
        // The timer holds only a weak reference, so it does not keep the recognizer alive; once it
        // locks, the pointer is cast back to Pan.
        std::weak_ptr<GestureRecognizer> weak = shared_from_this();
        contentDelay_ = foundation::RunLoop::main().scheduleAfter(kContentTouchDelay, [weak] {
            auto self = std::static_pointer_cast<Pan>(weak.lock());
            if (!self) return;
            // Cleared first so a later cancelContentDelay does not cancel a timer that has already
            // fired.
            self->contentDelay_ = 0;
            self->setDelaysTouchesBegan(false);
            // Asking for the state it has lets the window hand the held
            // touches on.
            if (self->state() == GestureState::Possible) self->setState(GestureState::Possible);
        });
    }
    void cancelContentDelay() {
        if (contentDelay_) foundation::RunLoop::main().cancel(contentDelay_);
        contentDelay_ = 0;
    }

    // 0 means no delay is pending.
    foundation::RunLoop::TimerId contentDelay_ = 0;

    std::shared_ptr<ScrollView> scrollView() const {
        // Null when the recognizer is attached to no scroll view; each hook above then skips the
        // scroll view's part.
        return std::dynamic_pointer_cast<ScrollView>(view());
    }
};

// One animation of the offset from `from` to `to` over `duration` seconds, counted from `start` on
// the run loop's clock. The scales change only for kZoom.
struct ScrollView::Motion {
    int kind = kDecelerate;
    Point from, to;
    double fromScale = 1, toScale = 1;
    double start = 0, duration = 0;
};

ScrollView::ScrollView() : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame) : View(frame), pan_(std::make_shared<Pan>()) {
    // Content scrolled outside the bounds stays hidden.
    setClipsToBounds(true);
    // The target captures a raw this; the destructor removes all targets, so the recognizer cannot
    // call into a destroyed view.
    pan_->addTarget([this](GestureRecognizer&) { handlePan(); });
    addGestureRecognizer(pan_);
    // Both indicators start hidden on this view's own layer; updateIndicators places them.
    for (auto* indicator : {&horizontalIndicator_, &verticalIndicator_}) {
        *indicator = Layer::layer();
        (*indicator)->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.35));
        (*indicator)->setCornerRadius(kIndicatorThickness / 2);
        (*indicator)->setZPosition(1000);  // above the content
        (*indicator)->setHidden(true);
        layer()->addSublayer(*indicator);
    }
}

// Both timers hold the view weakly; they are invalidated here so no further callbacks are
// scheduled.
ScrollView::~ScrollView() {
    pan_->removeAllTargets();
    if (ticker_) ticker_->invalidate();
    if (wheelRest_) wheelRest_->invalidate();
}

// ---- Content

void ScrollView::setContentSize(Size size) {
    // An unchanged size returns early, so observers hear only real changes.
    if (size == contentSize_) return;
    contentSize_ = size;
    updateIndicators();
    for (auto& o : liveObservers()) o->scrollViewContentSizeDidChange(*this);
    // Runs after the observers so a shrunk content pulls the offset back within the new range, for
    // example after rows are removed.
    keepOffsetInRange();
}

void ScrollView::setContentOffset(Point offset) {
    // An equal offset does nothing: no layout, no delegate or observer call.
    if (offset == contentOffset()) return;
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    // Lists lay their rows out for the new visible area.
    setNeedsLayout();
    didScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Any running motion stops even when the offset does not change.
    stopMotion();
    if (!animated || !View::areAnimationsEnabled()) {
        setContentOffset(offset);
        return;
    }
    if (offset == contentOffset()) return;
    startMotion(kAnimate, offset, kAnimatedScrollDuration);
}

void ScrollView::setContentInset(const gfx::EdgeInsets& inset) {
    contentInset_ = inset;
    updateIndicators();
    keepOffsetInRange();
}

void ScrollView::setScrollIndicatorInsets(const gfx::EdgeInsets& inset) {
    indicatorInsets_ = inset;
    updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on) {
    showsHorizontal_ = on;
    updateIndicators();
}

void ScrollView::setShowsVerticalScrollIndicator(bool on) {
    showsVertical_ = on;
    updateIndicators();
}

void ScrollView::setScrollEnabled(bool on) {
    scrollEnabled_ = on;
    pan_->setEnabled(on);
}

void ScrollView::setDecelerationRate(double rate) {
    // Kept below 1 because endDrag divides by 1 - rate; 0.9999 gives a reach of 9999 ms.
    decelerationRate_ = std::clamp(rate, 0.0, 0.9999);
}

gfx::EdgeInsets ScrollView::safeAreaAdjustment() const {
    return safeAreaAdjustment(safeAreaInsets());
}

gfx::EdgeInsets ScrollView::safeAreaAdjustment(const gfx::EdgeInsets& safe) const {
    // With no safe area there is nothing to take.
    if (safe == gfx::EdgeInsets{}) return safe;
    const Size b = bounds().size;
    // A pager or a strip leaves the vertical safe area to its pages.
    const bool sidewaysOnly = (alwaysBounceHorizontal_ || contentSize_.width > b.width) &&
                              !alwaysBounceVertical_ && contentSize_.height <= b.height;
    return sidewaysOnly ? gfx::EdgeInsets{0, safe.left, 0, safe.right}
                        : gfx::EdgeInsets{safe.top, 0, safe.bottom, 0};
}

gfx::EdgeInsets ScrollView::adjustedContentInset() const {
    return contentInset_ + safeAreaAdjustment();
}

gfx::EdgeInsets ScrollView::safeAreaInsetsForSubviews() const {
    // One walk up the tree: each nested scroll view would otherwise double it.
    const gfx::EdgeInsets safe = safeAreaInsets();
    // Subviews get the part of the safe area this view does not absorb.
    return safe - safeAreaAdjustment(safe);
}

Point ScrollView::minimumContentOffset() const {
    const gfx::EdgeInsets in = adjustedContentInset();
    return {-in.left, -in.top};
}

// Example: content height 1000, bottom inset 34, top inset 0 and bounds height 667 give a maximum
// y of 367. A content height of 300 gives max(-333, 0) = 0, so the maximum is never below the
// minimum.
Point ScrollView::maximumContentOffset() const {
    const gfx::EdgeInsets in = adjustedContentInset();
    const Size b = bounds().size;
    return {std::max(contentSize_.width + in.right - b.width, -in.left),
            std::max(contentSize_.height + in.bottom - b.height, -in.top)};
}

Point ScrollView::clampOffset(Point p) const {
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::keepOffsetInRange() {
    // While a finger, a motion or a zoom is active the offset is left alone; settle and the
    // motions bring it back later.
    if (tracking_ || dragging_ || motion_ || zooming_) return;
    const Point at = contentOffset();
    const Point in = clampOffset(at);
    if (in != at) setContentOffset(in);
}

void ScrollView::layoutSubviews() {
    const Size size = bounds().size;
    const gfx::EdgeInsets inset = adjustedContentInset();
    // setContentOffset asks for layout on every scroll step; this check re-clamps only when the
    // size or the adjusted inset has changed.
    if (size == rangeCheckedSize_ && inset == rangeCheckedInset_) return;
    rangeCheckedSize_ = size;
    rangeCheckedInset_ = inset;
    keepOffsetInRange();
}

bool ScrollView::canScrollHorizontally() const {
    if (!scrollEnabled_) return false;
    const gfx::EdgeInsets in = adjustedContentInset();
    // alwaysBounceHorizontal_ allows a drag even when the content fits; the insets count as part
    // of the content's length.
    return alwaysBounceHorizontal_ || contentSize_.width + in.left + in.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
    if (!scrollEnabled_) return false;
    const gfx::EdgeInsets in = adjustedContentInset();
    return alwaysBounceVertical_ || contentSize_.height + in.top + in.bottom > bounds().height();
}

// ---- Dragging

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // Other recognizers get View's default answer.
    if (&recognizer != pan_.get()) return View::gestureRecognizerShouldBegin(recognizer);
    // A drag along an axis this view cannot scroll is left to the views
    // around it (a vertical list inside a horizontal pager).
    const Point t = pan_->translationInView(this);
    // A drag with equal movement on both axes counts as vertical.
    if (std::abs(t.x) > std::abs(t.y)) return canScrollHorizontally();
    return canScrollVertically();
}

void ScrollView::touchDown() {
    tracking_ = true;
    // A finger landing during a zoom animation does not stop it.
    touchStoppedScrolling_ = motion_ != nullptr && motion_->kind != kZoom;
    if (touchStoppedScrolling_) {
        // The finger catches the content where it is.
        stopMotion();
        decelerating_ = false;
    }
}

void ScrollView::touchUp(bool dragged) {
    tracking_ = false;
    // A finger that caught the content and lifted without dragging leaves
    // it where it must not stay: past an edge or between pages.
    if (!dragged && !motion_) settle();
}

void ScrollView::handlePan() {
    switch (pan_->state()) {
        case GestureState::Began:
            beginDrag();
            dragTo(pan_->translationInView(this));
            break;
        case GestureState::Changed:
            dragTo(pan_->translationInView(this));
            break;
        case GestureState::Ended: {
            const Point v = pan_->velocityInView(this);
            // Negated because the offset moves against the finger; the velocity is in points per
            // second, which endDrag turns into points per millisecond.
            endDrag({-v.x, -v.y});
            break;
        }
        case GestureState::Cancelled:
            // Zero velocity: paging rounds to the nearest page, and free scrolling stops or
            // bounces back into range.
            endDrag({});
            break;
        default:
            break;
    }
}

void ScrollView::beginDrag() {
    stopMotion();
    decelerating_ = false;
    dragging_ = true;
    dragStart_ = contentOffset();
    const Size b = bounds().size;
    // The page the drag starts on; for example, offset 760 in a 375-wide view is page round(2.03)
    // = 2. pagingTarget limits a flick to one page from it.
    pageAtDragStart_ = {b.width > 0 ? std::round(dragStart_.x / b.width) : 0,
                        b.height > 0 ? std::round(dragStart_.y / b.height) : 0};
    lockedAxis_ = 0;
    if (directionalLock_ && canScrollHorizontally() && canScrollVertically()) {
        const Point t = pan_->translationInView(this);
        // 1 locks to horizontal, 2 to vertical, 0 means no lock; here a tie goes horizontal.
        lockedAxis_ = std::abs(t.x) >= std::abs(t.y) ? 1 : 2;
    }
    setIndicatorsShown(true);
    willBeginDragging();
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragTo(Point t) {
    if (!dragging_) return;
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // raw is the offset that follows the finger exactly. Example: start y 0, finger down 100 (t.y
    // = 100), min 0 gives raw -100; with bounces the offset becomes -rubberBand(100, 667) ≈ -50.8,
    // and without them 0.
    auto follow = [&](double start, double moved, double min, double max, double dimension) {
        const double raw = start - moved;
        if (raw < min) return bounces_ ? min - rubberBand(min - raw, dimension) : min;
        if (raw > max) return bounces_ ? max + rubberBand(raw - max, dimension) : max;
        return raw;
    };
    Point p = contentOffset();
    const Size b = bounds().size;
    // An axis that cannot scroll, or that the lock excludes, keeps its current value.
    if (canScrollHorizontally() && lockedAxis_ != 2)
        p.x = follow(dragStart_.x, t.x, lo.x, hi.x, b.width);
    if (canScrollVertically() && lockedAxis_ != 1)
        p.y = follow(dragStart_.y, t.y, lo.y, hi.y, b.height);
    setContentOffset(p);
}

Point ScrollView::pagingTarget(Point velocity) const {
    const Size b = bounds().size;
    const Point at = contentOffset();
    // Example: width 375 and offset 500 give p = 1.33. A speed of 0.5 pt/ms gives ceil, so page 2
    // at 750; a slow lift gives round, so page 1 at 375.
    auto page = [](double offset, double size, double speed, double startPage) {
        if (size <= 0) return offset;
        const double p = offset / size;
        double target = std::round(p);
        if (speed > kPagingFlickSpeed) target = std::ceil(p);
        if (speed < -kPagingFlickSpeed) target = std::floor(p);
        // One flick turns one page at most.
        target = std::clamp(target, startPage - 1, startPage + 1);
        return target * size;
    };
    return {page(at.x, b.width, velocity.x, pageAtDragStart_.x),
            page(at.y, b.height, velocity.y, pageAtDragStart_.y)};
}

void ScrollView::endDrag(Point velocity) {
    if (!dragging_) return;
    // Points per second to points per millisecond, the unit of kPagingFlickSpeed and of the reach
    // below.
    const Point perMs = {velocity.x / 1000, velocity.y / 1000};
    const Point at = contentOffset();
    Point target;
    if (pagingEnabled_) {
        target = pagingTarget(perMs);
    } else {
        // Where a speed decaying by the rate each millisecond runs out.
        const double reach = decelerationRate_ / (1 - decelerationRate_);
        target = {at.x + perMs.x * reach, at.y + perMs.y * reach};
    }
    // Axes that cannot scroll keep their value before any hook sees the target.
    if (!canScrollHorizontally()) target.x = at.x;
    if (!canScrollVertically()) target.y = at.y;
    target = clampOffset(target);
    target = targetContentOffsetForDragEnd(target, perMs);
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, perMs, target);
    // Whatever targetContentOffsetForDragEnd or the delegate leaves in the target is clamped
    // again.
    target = clampOffset(target);

    dragging_ = false;
    // No distance to cover means no deceleration: the indicators hide and the delegate hears
    // decelerate = false.
    const bool decelerate = target != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) {
        setIndicatorsShown(false);
        return;
    }
    // The motion starts at the finger's speed and eases out (a cubic starts
    // at three times its average speed), within reasonable bounds.
    const double distance = std::hypot(target.x - at.x, target.y - at.y);
    const double speed = std::hypot(velocity.x, velocity.y);
    const bool outside = at != clampOffset(at);
    // Example: 600 points at 2000 pt/s gives 3 × 600 / 2000 = 0.9 s. Paging keeps the duration
    // within 0.2–0.5 s. Free scrolling keeps it within 0.2–2.5 s, and starts at 0.4 s when the
    // content begins past an edge. A speed of 1 pt/s or less uses the bounce duration.
    double duration = speed > 1 ? 3 * distance / speed : kBounceDuration;
    duration = pagingEnabled_ ? std::clamp(duration, 0.2, 0.5)
                              : std::clamp(duration, outside ? kBounceDuration : 0.2, 2.5);
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    startMotion(kDecelerate, target, duration);
}

void ScrollView::settle() {
    Point target = clampOffset(contentOffset());
    if (pagingEnabled_) {
        pageAtDragStart_ = {};
        const Size b = bounds().size;
        // Rounds to the nearest page; for example, 500 in a 375-wide view goes to 375.
        if (b.width > 0) target.x = std::round(target.x / b.width) * b.width;
        if (b.height > 0) target.y = std::round(target.y / b.height) * b.height;
        target = clampOffset(target);
    }
    // Already in place: only the indicators hide, and the delegate is not told.
    if (target == contentOffset()) {
        setIndicatorsShown(false);
        return;
    }
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    startMotion(kDecelerate, target, kBounceDuration);
}

// ---- Motions on the run loop's clock

void ScrollView::startMotion(int kind, Point to, double duration, double toScale) {
    // Replaces any running motion without reporting its end.
    motion_ = std::make_unique<Motion>();
    motion_->kind = kind;
    motion_->from = contentOffset();
    motion_->to = to;
    motion_->fromScale = zoomScale_;
    // Motions other than zoom keep the current scale.
    motion_->toScale = kind == kZoom ? toScale : zoomScale_;
    motion_->start = now();
    motion_->duration = duration;
    setIndicatorsShown(kind != kZoom);
    // A valid ticker is reused. The timer holds the view weakly, and stopMotion or the destructor
    // invalidates it.
    if (!ticker_ || !ticker_->isValid()) {
        std::weak_ptr<View> weak = weak_from_this();
        ticker_ = foundation::Timer::scheduled(kFrameInterval, true, [weak](foundation::Timer&) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->tick();
        });
    }
}

void ScrollView::tick() {
    // With no motion, the ticker stops.
    if (!motion_) return stopMotion();
    const Motion& m = *motion_;
    // t is the fraction of the duration elapsed; a zero duration finishes on the first tick.
    const double t = m.duration > 0 ? std::clamp((now() - m.start) / m.duration, 0.0, 1.0) : 1;
    const double e = m.kind == kDecelerate ? easeOut(t) : easeInOut(t);
    const Point p =
        t >= 1 ? m.to
               : Point{m.from.x + (m.to.x - m.from.x) * e, m.from.y + (m.to.y - m.from.y) * e};
    if (m.kind == kZoom) {
        const double s = t >= 1 ? m.toScale : m.fromScale + (m.toScale - m.fromScale) * e;
        // The zoom view is laid out first so the content size, and with it the offset range,
        // matches the new scale before the offset is set.
        if (auto v = zoomView()) layoutZoomView(*v, s);
        setContentOffset(p);
        if (auto d = delegate()) d->scrollViewDidZoom(*this);
    } else {
        setContentOffset(p);
    }
    if (t >= 1) finishMotion();
}

void ScrollView::stopMotion() {
    if (ticker_) ticker_->invalidate();
    ticker_.reset();
    // An interrupted zoom animation also clears zooming_, so a later pinch starts afresh.
    if (motion_ && motion_->kind == kZoom) zooming_ = false;
    motion_.reset();
}

void ScrollView::finishMotion() {
    // Read before stopMotion resets motion_.
    const int kind = motion_ ? motion_->kind : kDecelerate;
    stopMotion();
    setIndicatorsShown(false);
    auto d = delegate();
    switch (kind) {
        case kDecelerate:
            decelerating_ = false;
            if (d) d->scrollViewDidEndDecelerating(*this);
            break;
        case kAnimate:
            if (d) d->scrollViewDidEndScrollingAnimation(*this);
            break;
        case kScrollToTop:
            if (d) d->scrollViewDidScrollToTop(*this);
            break;
        case kZoom:
            if (d) d->scrollViewDidEndZooming(*this, zoomView().get(), zoomScale_);
            break;
    }
}

// ---- Zoom

std::shared_ptr<View> ScrollView::zoomView() {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale) {
    // Non-positive scales are ignored. A maximum below the minimum is tolerated: every clamp uses
    // max(minimum, maximum) as its upper bound, so std::clamp never gets hi < lo.
    if (scale > 0) minimumZoomScale_ = scale;
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (scale > 0) maximumZoomScale_ = scale;
}

void ScrollView::layoutZoomView(View& view, double scale) {
    zoomScale_ = scale;
    // The zoomed view keeps its top-left at the content's origin; its scaled
    // size is the content size.
    view.setTransform(gfx::AffineTransform::makeScale(scale, scale));
    // Example: a 400×300 view at scale 2 gets its centre at (400, 300), and the content size
    // becomes 800×600.
    const Size s = view.bounds().size;
    const Size scaled{s.width * scale, s.height * scale};
    view.setCenter({scaled.width / 2, scaled.height / 2});
    setContentSize(scaled);
}

void ScrollView::applyZoomScale(double scale, Point anchor, bool overshoot) {
    auto view = zoomView();
    if (!view) return;
    // A pinch may stretch a little past the limits when zoom bounces.
    const double slack = overshoot && bouncesZoom_ ? kZoomBounceSlack : 1;
    // Example: limits 1 and 4 with slack 1.25 allow scales from 0.8 to 5 during a pinch.
    scale = std::clamp(scale, minimumZoomScale_ / slack,
                       std::max(minimumZoomScale_, maximumZoomScale_) * slack);
    const double old = zoomScale_;
    // The content point under the anchor stays under it.
    const Point offset = contentOffset();
    const Point inView{anchor.x - offset.x, anchor.y - offset.y};
    layoutZoomView(*view, scale);
    // Example: old scale 1, new 2, anchor (100, 100) with offset (50, 50) give inView (50, 50) and
    // a new offset of (150, 150), so content point 200 sits 50 points into the view as before. A
    // non-positive old scale is treated as no change.
    const double k = old > 0 ? scale / old : 1;
    setContentOffset(clampOffset({anchor.x * k - inView.x, anchor.y * k - inView.y}));
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    auto view = zoomView();
    if (!view) return;
    const Rect b = bounds();
    if (!animated || !View::areAnimationsEnabled()) {
        stopMotion();
        applyZoomScale(scale, b.center());
        return;
    }
    // Zoom about the centre of the visible area.
    const double s =
        std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    // The centre of the visible area in the zoom view's unscaled coordinates. A rectangle of
    // bounds size / s around it makes zoomToRect pick s; for example, 400×300 bounds at s = 2 give
    // 200×150.
    const Point c{b.center().x / zoomScale_, b.center().y / zoomScale_};
    const Rect inView{c.x - b.width() / (2 * s), c.y - b.height() / (2 * s), b.width() / s,
                      b.height() / s};
    zoomToRect(inView, true);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto view = zoomView();
    if (!view || rect.width() <= 0 || rect.height() <= 0) return;
    const Size b = bounds().size;
    // The smaller ratio fits the whole rectangle into the bounds.
    const double s = std::clamp(std::min(b.width / rect.width(), b.height / rect.height()),
                                minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    // The offset that centres the rectangle at that scale, within the range
    // the scaled content will have.
    const Size content{view->bounds().width() * s, view->bounds().height() * s};
    const gfx::EdgeInsets in = adjustedContentInset();
    const Point lo = minimumContentOffset();
    const Point hi{std::max(content.width + in.right - b.width, lo.x),
                   std::max(content.height + in.bottom - b.height, lo.y)};
    const Point target{std::clamp(rect.midX() * s - b.width / 2, lo.x, hi.x),
                       std::clamp(rect.midY() * s - b.height / 2, lo.y, hi.y)};
    stopMotion();
    if (!animated || !View::areAnimationsEnabled()) {
        layoutZoomView(*view, s);
        setContentOffset(target);
        if (auto d = delegate()) d->scrollViewDidZoom(*this);
        return;
    }
    // Cleared by stopMotion when the zoom motion ends or is interrupted.
    zooming_ = true;
    startMotion(kZoom, target, kAnimatedScrollDuration, s);
}

void ScrollView::magnify(double factor, Point location) {
    auto view = zoomView();
    // Zero or negative factors and disabled scrolling are ignored.
    if (!view || factor <= 0 || !scrollEnabled_) return;
    if (motion_ && motion_->kind != kZoom) stopMotion();
    // scrollViewWillBeginZooming is sent once per pinch; the wheel-rest timer clears zooming_.
    if (!zooming_) {
        zooming_ = true;
        if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view.get());
    }
    // Overshoot is allowed here, so a bouncing pinch may pass the limits before it springs back.
    applyZoomScale(zoomScale_ * factor, location, true);
    scheduleWheelRest();
}

// ---- Wheel and status bar

void ScrollView::scrollWheel(double dx, double dy) {
    // Wheel input is ignored while a finger drags.
    if (!scrollEnabled_ || dragging_) return;
    stopMotion();
    decelerating_ = false;
    Point p = contentOffset();
    if (canScrollHorizontally()) p.x += dx;
    if (canScrollVertically()) p.y += dy;
    setIndicatorsShown(true);
    // A wheel step is clamped and never rubber-bands.
    setContentOffset(clampOffset(p));
    scheduleWheelRest();
}

void ScrollView::scheduleWheelRest() {
    // Each event restarts the timer, so it fires 0.15 s after the last one.
    if (wheelRest_) wheelRest_->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    wheelRest_ = foundation::Timer::scheduled(kWheelRestDelay, false, [weak](foundation::Timer&) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->dragging_) return;
        // The end of a pinch: it springs back into range with an animated zoom, whose finish
        // reports the end, or it reports the end here.
        if (self->zooming_ && !self->motion_) {
            const double s = self->zoomScale_;
            const double inRange =
                std::clamp(s, self->minimumZoomScale_,
                           std::max(self->minimumZoomScale_, self->maximumZoomScale_));
            // A pinch past the limits springs back before it ends.
            if (inRange != s) return self->setZoomScale(inRange, true);
            self->zooming_ = false;
            if (auto d = self->delegate())
                d->scrollViewDidEndZooming(*self, self->zoomView().get(), s);
            return;
        }
        // A wheel scroll ends as a flick does, so lists that wait for the
        // end of a deceleration hear it.
        self->settle();
        if (!self->motion_) {
            self->decelerating_ = true;
            if (auto d = self->delegate()) d->scrollViewWillBeginDecelerating(*self);
            self->decelerating_ = false;
            if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
        }
    });
}

bool ScrollView::sendScrollWheel(View& root, Point point, double dx, double dy) {
    auto hit = root.hitTest(point, nullptr);
    const bool horizontal = std::abs(dx) > std::abs(dy);
    // Walks up from the hit view to the first scroll view that can scroll along the dominant axis;
    // a tie counts as vertical. It returns false when there is none.
    for (auto v = hit; v; v = v->superview()) {
        auto* sv = dynamic_cast<ScrollView*>(v.get());
        if (!sv) continue;
        if (horizontal ? sv->canScrollHorizontally() : sv->canScrollVertically()) {
            sv->scrollWheel(dx, dy);
            return true;
        }
        if (v.get() == &root) break;
    }
    return false;
}

bool ScrollView::scrollToTopFromStatusBar(View& root) {
    std::vector<ScrollView*> candidates;
    std::function<void(View&)> collect = [&](View& v) {
        // Hidden or almost transparent views are skipped, with their subtrees.
        if (v.isHidden() || v.alpha() < 0.01) return;
        if (auto* sv = dynamic_cast<ScrollView*>(&v); sv && sv->scrollsToTop_)
            candidates.push_back(sv);
        for (auto& s : v.subviews()) collect(*s);
    };
    collect(root);
    // With more than one candidate the platform cannot tell which is meant.
    if (candidates.size() != 1) return false;
    ScrollView& sv = *candidates.front();
    auto d = sv.delegate();
    if (d && !d->scrollViewShouldScrollToTop(sv)) return false;
    // Only y changes, to the minimum offset, which is minus the adjusted top inset.
    const Point top{sv.contentOffset().x, sv.minimumContentOffset().y};
    sv.stopMotion();
    sv.decelerating_ = false;
    // Already at the top, or animations are off: it jumps and reports at once.
    if (top == sv.contentOffset() || !View::areAnimationsEnabled()) {
        sv.setContentOffset(top);
        if (d) d->scrollViewDidScrollToTop(sv);
        return true;
    }
    sv.startMotion(kScrollToTop, top, kAnimatedScrollDuration);
    return true;
}

// ---- Indicators and notifications

void ScrollView::didScroll() {
    // The indicators are updated before the delegate and then the observers hear of the change.
    updateIndicators();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
    for (auto& o : liveObservers()) o->scrollViewContentOffsetDidChange(*this);
}

void ScrollView::addObserver(std::weak_ptr<ScrollViewObserver> observer) {
    observers_.push_back(std::move(observer));
}

void ScrollView::removeObserver(const ScrollViewObserver* observer) {
    // Expired observers are dropped as well.
    std::erase_if(observers_, [&](const std::weak_ptr<ScrollViewObserver>& o) {
        auto live = o.lock();
        return !live || live.get() == observer;
    });
}

// A copy, so an observer may add or remove observers while it is told.
std::vector<std::shared_ptr<ScrollViewObserver>> ScrollView::liveObservers() const {
    std::vector<std::shared_ptr<ScrollViewObserver>> live;
    for (auto& o : observers_)
        if (auto s = o.lock()) live.push_back(std::move(s));
    return live;
}

void ScrollView::setIndicatorsShown(bool shown) {
    indicatorsShown_ = shown;
    updateIndicators();
}

void ScrollView::updateIndicators() {
    const Rect b = bounds();
    // The indicators keep clear of the safe area the content scrolls clear of.
    const gfx::EdgeInsets adjustment = safeAreaAdjustment();
    const gfx::EdgeInsets in = indicatorInsets_ + adjustment;
    const gfx::EdgeInsets inset = contentInset_ + adjustment;
    auto place = [&](Layer& layer, bool show, double visible, double content, double offset,
                     double track) {
        // The indicator shows only when allowed, shown, shorter content than visible area
        // excluded, and with a positive track.
        show = show && indicatorsShown_ && content > visible && track > 0;
        layer.setHidden(!show);
        if (!show) return std::pair<double, double>{0, 0};
        // Example: track 600, visible 667 and content 2000 give a length of 600 × 667 / 2000 ≈
        // 200; the length is never below 36 points or above the track.
        const double length =
            std::clamp(track * visible / content, std::min(kIndicatorMinLength, track), track);
        const double range = content - visible;
        // offset is measured from the minimum offset, so it runs from 0 at one end to range at the
        // other. Example: halfway through a range of 1333 puts the indicator at 0.5 × (600 − 200)
        // ≈ 200.
        const double f = range > 0 ? std::clamp(offset / range, 0.0, 1.0) : 0;
        return std::pair<double, double>{f * (track - length), length};
    };
    const Size content{contentSize_.width + inset.left + inset.right,
                       contentSize_.height + inset.top + inset.bottom};
    {
        // The track is the bounds length less the indicator insets and a margin at each end.
        const double track = b.height() - in.top - in.bottom - 2 * kIndicatorMargin;
        auto [at, length] = place(*verticalIndicator_, showsVertical_, b.height(), content.height,
                                  b.y() + inset.top, track);
        // A zero length means the indicator is hidden, and its frame is left as it was.
        if (length > 0)
            verticalIndicator_->setFrame(
                {b.maxX() - in.right - kIndicatorMargin - kIndicatorThickness,
                 b.y() + in.top + kIndicatorMargin + at, kIndicatorThickness, length});
    }
    {
        const double track = b.width() - in.left - in.right - 2 * kIndicatorMargin;
        auto [at, length] = place(*horizontalIndicator_, showsHorizontal_, b.width(), content.width,
                                  b.x() + inset.left, track);
        if (length > 0)
            horizontalIndicator_->setFrame(
                {b.x() + in.left + kIndicatorMargin + at,
                 b.maxY() - in.bottom - kIndicatorMargin - kIndicatorThickness, length,
                 kIndicatorThickness});
    }
}

}  // namespace ui
