/*
 * Draws either the current frame of an animation sequence or the plain or highlighted image, and
 * keeps redrawing while the content changes over time. All times come from the main run loop's
 * clock. imageSince_ marks when the image was set, so an image with frames of its own plays from
 * its first frame, and animationStart_ marks startAnimating. scheduleRedraw arms a single timer
 * for one frame interval; the timer marks the view for display and re-arms itself. It is armed on
 * setImage, startAnimating and didMoveToWindow, and cancelled in the destructor. displayedImage
 * feeds both drawRect and sizeThatFits.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

double now() {
    return foundation::RunLoop::main().now();
}

}  // namespace

ImageView::ImageView() {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

ImageView::ImageView(gfx::ImagePtr image, gfx::ImagePtr highlightedImage) {
    setUserInteractionEnabled(false);
    // No timer is armed here; didMoveToWindow does that once the view is in a window.
    if (image) setFrame({0, 0, image->size().width, image->size().height});
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
    imageSince_ = now();
}

ImageView::~ImageView() {
    cancelRedraw();
}

void ImageView::setImage(gfx::ImagePtr image) {
    // Setting the same image again returns early, so an animated image does not restart from its
    // first frame.
    if (image == image_) return;
    image_ = std::move(image);
    imageSince_ = now();
    setNeedsDisplay();
    scheduleRedraw();
}

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

// ---- Frame animation

void ImageView::setAnimationImages(std::vector<gfx::ImagePtr> images) {
    // Null frames are dropped; an empty list also stops any running animation.
    std::erase(images, nullptr);
    animationImages_ = std::move(images);
    if (animationImages_.empty()) stopAnimating();
    setNeedsDisplay();
}

double ImageView::cycleDuration() const {
    if (animationDuration_ > 0) return animationDuration_;
    // With no duration set, each frame lasts 1/30 s: 15 frames give a 0.5 s cycle.
    return static_cast<double>(animationImages_.size()) / 30.0;
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    animating_ = true;
    animationStart_ = now();
    setNeedsDisplay();
    scheduleRedraw();
}

void ImageView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    setNeedsDisplay();
}

bool ImageView::isAnimating() const {
    if (!animating_ || animationImages_.empty()) return false;
    if (repeatCount_ == 0) return true;
    // Playback ends once the set number of cycles has elapsed since the start. For example, 3
    // cycles of 0.5 s end 1.5 s after startAnimating. animating_ stays true until the redraw timer
    // clears it.
    return now() - animationStart_ < cycleDuration() * repeatCount_;
}

gfx::ImagePtr ImageView::frameOf(const gfx::ImagePtr& image, double elapsed) {
    if (!image || image->images().empty() || image->duration() <= 0) return image;
    const auto& frames = image->images();
    // Elapsed time is wrapped into one cycle and scaled to a frame index. For example, a 1 s
    // duration with 4 frames at 2.6 s gives 0.6, then 2.4, so frame 2; the min guards against
    // rounding up to the frame count.
    const double cycle = std::fmod(std::max(0.0, elapsed), image->duration());
    auto i = static_cast<std::size_t>(cycle / image->duration() * frames.size());
    return frames[std::min(i, frames.size() - 1)];
}

gfx::ImagePtr ImageView::displayedImage() const {
    if (isAnimating()) {
        const double cycle = cycleDuration();
        const std::size_t n = animationImages_.size();
        const double elapsed = std::max(0.0, now() - animationStart_);
        std::size_t i = 0;
        // Sequences use the same mapping; a zero cycle stays on the first frame.
        if (cycle > 0) i = static_cast<std::size_t>(std::fmod(elapsed, cycle) / cycle * n);
        return animationImages_[std::min(i, n - 1)];
    }
    // The highlighted image is shown only when one exists, and it is timed from imageSince_ just
    // like the plain image.
    const auto& image = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    return frameOf(image, now() - imageSince_);
}

// ---- Redrawing while frames change

void ImageView::scheduleRedraw() {
    cancelRedraw();
    double interval = 0;
    // The interval is one frame's share of the cycle. A running sequence takes precedence;
    // otherwise an animated image_ sets it, for example a 1 s image with 10 frames gives 0.1 s.
    if (isAnimating())
        interval = cycleDuration() / static_cast<double>(animationImages_.size());
    else if (image_ && !image_->images().empty() && image_->duration() > 0)
        interval = image_->duration() / static_cast<double>(image_->images().size());
    // A still image, or a view outside any window, gets no timer.
    if (interval <= 0 || !window()) return;
    std::weak_ptr<View> weak = weak_from_this();
    // A view not owned by a shared_ptr has an expired weak pointer and cannot be called back.
    if (weak.expired()) return;
    redrawTimer_ = foundation::RunLoop::main().scheduleAfter(interval, [weak] {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (!self) return;
        // The id is cleared first so the cancelRedraw inside scheduleRedraw does not act on this
        // already-fired timer.
        self->redrawTimer_ = 0;
        self->setNeedsDisplay();
        // Once the repeats have played out, animating_ is cleared, and the re-arm falls back to
        // image_'s own frames or stops.
        if (self->animating_ && !self->isAnimating()) self->animating_ = false;
        self->scheduleRedraw();
    });
}

void ImageView::cancelRedraw() {
    if (redrawTimer_ == 0) return;
    foundation::RunLoop::main().cancel(redrawTimer_);
    redrawTimer_ = 0;
}

// ---- Size and drawing

Size ImageView::sizeThatFits(Size) const {
    auto image = displayedImage();
    return image ? image->size() : Size{};
}

Rect ImageView::rectForContentMode(ContentMode mode, Size c, const Rect& b) {
    const double w = b.width(), h = b.height();
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // Content with no width or height cannot be scaled, so it fills the bounds instead.
            if (c.width <= 0 || c.height <= 0) return b;
            const double sx = w / c.width, sy = h / c.height;
            const double s =
                mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            const Size d{c.width * s, c.height * s};
            return {b.x() + (w - d.width) / 2, b.y() + (h - d.height) / 2, d.width, d.height};
        }
        default:
            break;
    }
    // The remaining modes draw at the content's natural size, starting centred, which is the
    // default case, and then pin the edges the mode names.
    double x = b.x() + (w - c.width) / 2, y = b.y() + (h - c.height) / 2;
    switch (mode) {
        case ContentMode::Top:
            y = b.y();
            break;
        case ContentMode::Bottom:
            y = b.maxY() - c.height;
            break;
        case ContentMode::Left:
            x = b.x();
            break;
        case ContentMode::Right:
            x = b.maxX() - c.width;
            break;
        case ContentMode::TopLeft:
            x = b.x(), y = b.y();
            break;
        case ContentMode::TopRight:
            x = b.maxX() - c.width, y = b.y();
            break;
        case ContentMode::BottomLeft:
            x = b.x(), y = b.maxY() - c.height;
            break;
        case ContentMode::BottomRight:
            x = b.maxX() - c.width, y = b.maxY() - c.height;
            break;
        default:
            break;
    }
    return {x, y, c.width, c.height};
}

void ImageView::drawRect(gfx::Context& context, const Rect&) {
    auto image = displayedImage();
    if (!image) return;
    context.drawImage(*image, rectForContentMode(contentMode(), image->size(), bounds()));
}

}  // namespace ui
