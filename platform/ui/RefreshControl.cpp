/*
 * Implements pull-to-refresh strips: a base component observes its scroll view, turns offset
 * changes into a pull fraction and moves through Idle, Pulling and Refreshing, while the header
 * and footer subclasses work out where the strip sits and when it comes into view. Entering
 * Refreshing adds the strip's height to the scroll view's content inset, scrolls to reveal the
 * strip and runs the refreshing block after kOpenDuration. Leaving it removes exactly the added
 * delta and scrolls back. Each state has its own title and image sequence, swapped in on every
 * state change. Controls come from create(), which runs prepare() to build the label and image
 * view.
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace ui {

using gfx::Rect;

namespace {

const gfx::Color kTextColor = gfx::Color::white(0.35);

}  // namespace

// ---- RefreshComponent

RefreshComponent::RefreshComponent() {
    // No background colour, so the scroll view shows through; the width stretches with the
    // superview.
    setBackgroundColor(std::nullopt);
    setAutoresizingMask(Autoresizing::FlexibleWidth);
}

void RefreshComponent::prepare() {
    stateLabel_ = std::make_shared<Label>();
    stateLabel_->setFont(gfx::Font::boldSystemFont(14));
    stateLabel_->setTextColor(kTextColor);
    stateLabel_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(stateLabel_);
    gifView_ = std::make_shared<ImageView>();
    addSubview(gifView_);
    // Applies the current state's images, which stay empty until setImages is called.
    updateImages();
}

// Detaches from any previous scroll view first, so offset changes come from one scroll view at a
// time; a superview that is not a scroll view leaves the control unattached.
void RefreshComponent::willMoveToSuperview(View* newSuperview) {
    if (auto old = scrollView_.lock()) old->removeObserver(this);
    scrollView_.reset();
    auto* sv = dynamic_cast<ScrollView*>(newSuperview);
    if (!sv) return;
    // The raw superview pointer is turned back into a shared owner so the weak reference can tell
    // when the scroll view is gone.
    scrollView_ = std::dynamic_pointer_cast<ScrollView>(sv->weak_from_this().lock());
    originalInset_ = sv->adjustedContentInset();
    // Bounce is forced on so that even short content can be pulled past its edge.
    sv->setAlwaysBounceVertical(true);
    // Observers are held weakly: a control that goes away is simply skipped.
    auto self = std::dynamic_pointer_cast<RefreshComponent>(shared_from_this());
    sv->addObserver(std::weak_ptr<ScrollViewObserver>(self));
    // The strip spans the scroll view's width and starts at minus the left inset, lining up with
    // the visible area rather than with the content.
    Rect f = frame();
    f.origin.x = -originalInset_.left;
    f.size.width = sv->bounds().width();
    setFrame(f);
    // Subclasses then set the vertical position.
    placeInScrollView();
}

void RefreshComponent::layoutSubviews() {
    placeSubviews();
}

void RefreshComponent::placeSubviews() {
    const gfx::Rect b = bounds();
    if (stateLabel_) stateLabel_->setFrame(b);
    if (!gifView_) return;
    // With no visible text, the animation is centred across the whole strip.
    if (!stateLabel_ || stateLabel_->isHidden()) {
        gifView_->setContentMode(ContentMode::Center);
        gifView_->setFrame(b);
        return;
    }
    // The animation sits left of the text.
    const double textWidth = stateLabel_->sizeThatFits({b.width(), b.height()}).width;
    // Example: a strip 320 wide with text 100 wide puts the text at 110, so the image view spans
    // 0…90 with its image right-aligned, leaving a gap of 20 before the text.
    const double right = b.width() / 2 - textWidth / 2 - 20;
    gifView_->setContentMode(ContentMode::Right);
    // Text wider than the strip would give a negative width, which is clamped to zero.
    gifView_->setFrame({0, 0, std::max(0.0, right), b.height()});
}

// Setting the state it already has does nothing, so titles, images and inset changes run once per
// real transition.
void RefreshComponent::setState(RefreshState state) {
    const RefreshState old = state_;
    if (old == state) return;
    state_ = state;
    if (stateLabel_) {
        auto it = titles_.find(state);
        // A state without a title shows empty text.
        stateLabel_->setText(it == titles_.end() ? std::string() : it->second);
    }
    updateImages();
    // An attached control hands the change to the subclass's stateDidChange, whose openTo
    // schedules the block.
    if (scrollView())
        stateDidChange(old);
    else if (state == RefreshState::Refreshing)
        executeRefreshingCallback();  // nothing to scroll: refresh at once
    setNeedsLayout();
}

void RefreshComponent::beginRefreshing() {
    // The pull is set to full before the state changes, so pullingPercent() reads 1 throughout the
    // refresh.
    setPullingPercent(1);
    setState(RefreshState::Refreshing);
}

void RefreshComponent::endRefreshing() {
    setState(RefreshState::Idle);
}

void RefreshComponent::setPullingPercent(double percent) {
    pullingPercent_ = percent;
    // Only Idle ties its image to the pull; other states keep their own sequence playing.
    if (state_ == RefreshState::Idle) showIdleFrame();
}

// While a finger drags, the strip turns to Pulling once wholly in view and
// back to Idle when pushed back; lifting the finger while Pulling refreshes.
void RefreshComponent::followPull(bool dragging, double percent) {
    if (dragging) {
        setPullingPercent(percent);
        // A value over 1 means the strip has been pulled beyond its full height; exactly 1 still
        // counts as Idle.
        if (state_ == RefreshState::Idle && percent > 1)
            setState(RefreshState::Pulling);
        else if (state_ == RefreshState::Pulling && percent <= 1)
            setState(RefreshState::Idle);
    } else if (state_ == RefreshState::Pulling) {
        beginRefreshing();
    } else if (percent < 1) {
        setPullingPercent(percent);
    }
}

void RefreshComponent::executeRefreshingCallback() {
    if (refreshingBlock_) refreshingBlock_();
}

// Scrolls the strip into view (stopping a bounce in progress) and runs the
// refreshing block once it is there.
void RefreshComponent::openTo(double offsetY) {
    ScrollView* sv = scrollView();
    if (!sv) return;
    // Animated, so the content slides to reveal the strip.
    sv->setContentOffset({sv->contentOffset().x, offsetY}, true);
    std::weak_ptr<View> weak = weak_from_this();
    // The block is scheduled rather than run now, leaving kOpenDuration for the scroll. The weak
    // reference skips a control freed in the meantime, and the state check drops the call if
    // refreshing ended before the delay.
    foundation::RunLoop::main().scheduleAfter(kOpenDuration, [weak] {
        auto self = std::dynamic_pointer_cast<RefreshComponent>(weak.lock());
        if (self && self->state() == RefreshState::Refreshing) self->executeRefreshingCallback();
    });
}

void RefreshComponent::closeTo(double offsetY) {
    // The scroll back is animated; a detached control does nothing.
    if (ScrollView* sv = scrollView()) sv->setContentOffset({sv->contentOffset().x, offsetY}, true);
}

void RefreshComponent::setImages(std::vector<gfx::ImagePtr> images, RefreshState state) {
    // Example: 8 frames play over 0.8 seconds.
    const double duration = static_cast<double>(images.size()) * kFrameDuration;
    setImages(std::move(images), duration, state);
}

void RefreshComponent::setImages(std::vector<gfx::ImagePtr> images, double duration,
                                 RefreshState state) {
    // The strip is at least as tall as the tallest frame.
    for (auto& image : images)
        if (image && image->size().height > bounds().height()) {
            // Each frame taller than the current height raises it, so the tallest frame decides;
            // shorter frames never shrink the strip.
            Rect f = frame();
            f.size.height = image->size().height;
            setFrame(f);
        }
    images_[state] = std::move(images);
    durations_[state] = duration;
    // Sequences for other states wait until their state is entered.
    if (state == state_) updateImages();
}

const std::vector<gfx::ImagePtr>& RefreshComponent::imagesForState(RefreshState state) const {
    static const std::vector<gfx::ImagePtr> none;
    auto it = images_.find(state);
    return it == images_.end() ? none : it->second;
}

void RefreshComponent::setTitle(std::string title, RefreshState state) {
    titles_[state] = std::move(title);
    // The visible label changes only when the title belongs to the current state.
    if (stateLabel_ && state == state_) stateLabel_->setText(titles_[state]);
}

void RefreshComponent::updateImages() {
    if (!gifView_) return;
    // Any running sequence is stopped and cleared before the new state's images go in, so an old
    // animation does not keep playing.
    gifView_->stopAnimating();
    gifView_->setAnimationImages({});
    const auto& images = imagesForState(state_);
    if (images.empty()) {
        gifView_->setImage(nullptr);
        return;
    }
    // Idle frames are picked by the pull instead of being animated.
    if (state_ == RefreshState::Idle) {
        showIdleFrame();
        return;
    }
    // A single frame is shown still.
    if (images.size() == 1) {
        gifView_->setImage(images.front());
        return;
    }
    gifView_->setImage(images.front());
    gifView_->setAnimationImages(images);
    gifView_->setAnimationDuration(durations_[state_]);
    gifView_->startAnimating();
}

// The idle frame matching the pull; the last one at full pull and beyond.
void RefreshComponent::showIdleFrame() {
    if (!gifView_) return;
    const auto& images = imagesForState(RefreshState::Idle);
    if (images.empty()) {
        gifView_->setImage(nullptr);
        return;
    }
    gifView_->stopAnimating();
    const double count = static_cast<double>(images.size());
    // Example: with 5 idle frames, a pull of 0.5 gives floor(2.5) = index 2, a pull of 1.2 gives
    // 6, clamped to index 4, and a negative pull clamps to 0.
    const auto index =
        static_cast<std::size_t>(std::clamp(std::floor(pullingPercent_ * count), 0.0, count - 1));
    gifView_->setImage(images[index]);
}

// ---- RefreshHeader

void RefreshHeader::prepare() {
    RefreshComponent::prepare();
    Rect f = frame();
    // At least kHeight tall; a frame that is already taller is kept.
    f.size.height = std::max(f.size.height, kHeight);
    setFrame(f);
    timeLabel_ = std::make_shared<Label>();
    timeLabel_->setFont(gfx::Font::boldSystemFont(14));
    timeLabel_->setTextColor(gfx::Color::white(0.35));
    timeLabel_->setTextAlignment(gfx::TextAlignment::Center);
    timeLabel_->setText("最后更新：无记录");
    addSubview(timeLabel_);
    setTitle("下拉可以刷新", RefreshState::Idle);
    setTitle("松开立即刷新", RefreshState::Pulling);
    setTitle("正在刷新数据中...", RefreshState::Refreshing);
}

void RefreshHeader::placeSubviews() {
    RefreshComponent::placeSubviews();
    const Rect b = bounds();
    // The two labels share the height only when both are visible. If the state label is hidden,
    // the time label takes the whole strip; if only the time label is hidden, the state label
    // keeps the full bounds the base gave it.
    if (!stateLabel() || stateLabel()->isHidden() || !timeLabel_ || timeLabel_->isHidden()) {
        if (timeLabel_ && stateLabel() && stateLabel()->isHidden()) timeLabel_->setFrame(b);
        return;
    }
    stateLabel()->setFrame({0, 0, b.width(), b.height() / 2});
    timeLabel_->setFrame({0, b.height() / 2, b.width(), b.height() / 2});
}

void RefreshHeader::placeInScrollView() {
    Rect f = frame();
    // Sits just above the content's top edge, so it shows only when the content is pulled down.
    f.origin.y = -f.size.height;
    setFrame(f);
}

void RefreshHeader::scrollViewContentOffsetDidChange(ScrollView& sv) {
    // While refreshing, the inset includes the strip's room, so the inset is not read again and
    // the pull is not followed.
    if (isRefreshing()) return;
    originalInset_ = sv.adjustedContentInset();
    const double offsetY = sv.contentOffset().y;
    const double happenOffsetY = -originalInset_.top;
    if (offsetY > happenOffsetY) return;  // not in view
    const double height = bounds().height();
    // Example: top inset 64, strip 54, offset -150: the pull is (-64 + 150) / 54 ≈ 1.59, over 1,
    // so a drag turns the strip to Pulling. A zero height gives a pull of 0 rather than dividing
    // by zero.
    followPull(sv.isDragging(), height > 0 ? (happenOffsetY - offsetY) / height : 0);
}

void RefreshHeader::stateDidChange(RefreshState old) {
    ScrollView* sv = scrollView();
    // The strip's room is added to the scroll view's own inset; what the
    // content scrolls within besides (its safe area) stays as it is.
    if (state() == RefreshState::Refreshing) {
        // Example: an original top of 64 and a strip of 54 give a target of 118; with the adjusted
        // top at 64, a delta of 54 is added to contentInset and the offset scrolls to -118.
        const double top = originalInset_.top + bounds().height();
        // Only the delta is kept, so leaving the refresh subtracts exactly what was added.
        insetTopDelta_ = top - sv->adjustedContentInset().top;
        gfx::EdgeInsets inset = sv->contentInset();
        inset.top += insetTopDelta_;
        sv->setContentInset(inset);
        openTo(-top);
    } else if (old == RefreshState::Refreshing && state() == RefreshState::Idle) {
        // Only the change from Refreshing to Idle removes the room; any other change leaves the
        // inset alone.
        gfx::EdgeInsets inset = sv->contentInset();
        inset.top -= insetTopDelta_;
        const double top = sv->adjustedContentInset().top - insetTopDelta_;
        insetTopDelta_ = 0;
        // The strip slides away before its room goes, or the scroll view
        // would snap the offset into the smaller range at once.
        if (sv->contentOffset().y < -top) closeTo(-top);
        sv->setContentInset(inset);
        // Resets the pull so that the first idle frame is shown.
        setPullingPercent(0);
    }
}

// ---- RefreshBackFooter

void RefreshBackFooter::prepare() {
    RefreshComponent::prepare();
    Rect f = frame();
    f.size.height = std::max(f.size.height, kHeight);
    setFrame(f);
    setTitle("上拉可以加载更多", RefreshState::Idle);
    setTitle("松开立即加载更多", RefreshState::Pulling);
    setTitle("正在加载更多的数据...", RefreshState::Refreshing);
    setTitle("已经全部加载完毕", RefreshState::NoMoreData);
}

double RefreshBackFooter::contentOverflow() const {
    ScrollView* sv = scrollView();
    if (!sv) return 0;
    // Example: a scroll view 600 tall with insets of 64 at the top and 0 at the bottom shows 536;
    // content 1000 tall gives an overflow of 464, content 300 tall gives -236.
    const double visible = sv->bounds().height() - originalInset_.top - originalInset_.bottom;
    return sv->contentSize().height - visible;
}

double RefreshBackFooter::happenOffsetY() const {
    const double overflow = contentOverflow();
    // With taller content, the footer appears once the offset passes the content's end (e.g. 464 -
    // 64 = 400); with shorter content it appears as soon as the content is pulled up past its
    // resting offset, minus the top inset.
    return overflow > 0 ? overflow - originalInset_.top : -originalInset_.top;
}

void RefreshBackFooter::placeInScrollView() {
    ScrollView* sv = scrollView();
    if (!sv) return;
    const double visible = sv->bounds().height() - originalInset_.top - originalInset_.bottom;
    Rect f = frame();
    // Placed below the content, or below the visible area when the content is shorter, so a short
    // list does not show it at rest.
    f.origin.y = std::max(sv->contentSize().height, visible);
    setFrame(f);
}

void RefreshBackFooter::scrollViewContentSizeDidChange(ScrollView& sv) {
    // The list may have come into a screen with a bar over its end since the
    // inset was read; an open footer keeps the inset it opened from.
    if (state() != RefreshState::Refreshing) originalInset_ = sv.adjustedContentInset();
    // The footer follows the content's end as the content grows or shrinks.
    placeInScrollView();
}

void RefreshBackFooter::scrollViewContentOffsetDidChange(ScrollView& sv) {
    // While refreshing, the inset carries the footer's room, so neither the inset nor the pull is
    // updated.
    if (state() == RefreshState::Refreshing) return;
    originalInset_ = sv.adjustedContentInset();
    originalInset_.bottom -= lastBottomDelta_;
    const double offsetY = sv.contentOffset().y;
    const double happen = happenOffsetY();
    if (offsetY <= happen) return;  // not in view
    const double height = bounds().height();
    const double percent = height > 0 ? (offsetY - happen) / height : 0;
    // With no more data the pull is recorded, but a drag never turns the strip to Pulling, so no
    // further load starts.
    if (state() == RefreshState::NoMoreData) {
        setPullingPercent(percent);
        return;
    }
    followPull(sv.isDragging(), percent);
}

void RefreshBackFooter::stateDidChange(RefreshState old) {
    ScrollView* sv = scrollView();
    if (state() == RefreshState::Refreshing) {
        // Example: content 300 tall in a visible area of 536 gives an overflow of -236, so with a
        // strip of 44 and a bottom inset of 0 the bottom becomes 280; the target -64 + 44 = -20
        // then equals the largest offset allowed, 300 + 280 - 600.
        double bottom = bounds().height() + originalInset_.bottom;
        // Content shorter than the visible area: keep the footer right under it.
        if (const double overflow = contentOverflow(); overflow < 0) bottom -= overflow;
        // The delta is kept so that ending the load removes exactly this much.
        lastBottomDelta_ = bottom - sv->adjustedContentInset().bottom;
        gfx::EdgeInsets inset = sv->contentInset();
        inset.bottom += lastBottomDelta_;
        sv->setContentInset(inset);
        // Scrolls one strip height past the point where the footer starts to appear, so all of it
        // is in view.
        const double target = happenOffsetY() + bounds().height();
        openTo(target);
    } else if (old == RefreshState::Refreshing) {
        gfx::EdgeInsets inset = sv->contentInset();
        inset.bottom -= lastBottomDelta_;
        // The adjusted inset still holds the footer's room, so the delta is taken off to get the
        // resting inset.
        gfx::EdgeInsets adjusted = sv->adjustedContentInset();
        adjusted.bottom -= lastBottomDelta_;
        lastBottomDelta_ = 0;
        // Spring back to the end of the content (or its top when it is
        // short), started before the room goes as the header does.
        const double maxY = std::max(
            sv->contentSize().height + adjusted.bottom - sv->bounds().height(), -adjusted.top);
        // Example: content 1000 tall with a bottom of 0 in a scroll view 600 tall rests at 400;
        // short content rests at minus the top inset.
        if (sv->contentOffset().y > maxY) closeTo(maxY);
        sv->setContentInset(inset);
    }
}

}  // namespace ui
