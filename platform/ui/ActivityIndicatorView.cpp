/*
 * Draws the twelve spokes once into an image on a sublayer, then spins that sublayer with a
 * discrete rotation that steps through twelve angles without end, so the wheel ticks round instead
 * of turning smoothly. Style and colour changes redraw the image. Layout keeps the sublayer at its
 * style's size, centred in the bounds, whatever the view's frame. The animating flag makes
 * repeated starts and stops return early, and it decides when hidesWhenStopped hides the view.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/graphics/Context.h"
#include "platform/ui/Animation.h"

namespace ui {

namespace {

constexpr int kSpokes = 12;

gfx::ImagePtr spokesImage(double side, const gfx::Color& color) {
    return gfx::Image::render({side, side}, 2, false, [&](gfx::Context& c) {
        const double r = side / 2;
        const double width = side * 0.09;
        c.setLineWidth(width);
        c.setLineCap(gfx::LineCap::Round);
        for (int i = 0; i < kSpokes; ++i) {
            // The leading spoke is solid; the ones behind it fade.
            const double angle = 2 * std::numbers::pi * i / kSpokes;
            // Alpha ramps linearly from a quarter of the colour's alpha at spoke 0 to its full
            // alpha at spoke 11; spoke 6, for example, gets 0.25 + 0.75 × 6/11 ≈ 0.66 of it.
            c.setStrokeColor(color.withAlpha(color.a * (0.25 + 0.75 * i / (kSpokes - 1))));
            const double cs = std::cos(angle), sn = std::sin(angle);
            c.beginPath();
            c.moveTo({r + cs * r * 0.45, r + sn * r * 0.45});
            c.lineTo({r + cs * (r - width), r + sn * (r - width)});
            c.strokePath();
        }
    });
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style) : style_(style) {
    const gfx::Size s = sizeForStyle(style);
    setFrame({0, 0, s.width, s.height});
    // The indicator takes no touches, and it starts hidden because it is not animating and
    // hidesWhenStopped_ defaults to true.
    setUserInteractionEnabled(false);
    spokes_ = Layer::layer();
    spokes_->setFrame({0, 0, s.width, s.height});
    layer()->addSublayer(spokes_);
    updateSpokes();
    setHidden(true);
}

gfx::Size ActivityIndicatorView::sizeForStyle(Style style) {
    return style == Style::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(Style style) {
    style_ = style;
    updateSpokes();
}

gfx::Color ActivityIndicatorView::color() const {
    if (color_) return *color_;
    return style_ == Style::Gray ? gfx::Color::gray() : gfx::Color::whiteColor();
}

void ActivityIndicatorView::setColor(std::optional<gfx::Color> color) {
    color_ = color;
    updateSpokes();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // Only a stopped wheel is shown or hidden at once; a running one stays visible, and the flag
    // takes effect at the next stop.
    if (!animating_) setHidden(on);
}

void ActivityIndicatorView::updateSpokes() {
    // The image is drawn at the style's width, not the bounds, to match the size layoutSubviews
    // gives the sublayer.
    spokes_->setContents(spokesImage(sizeForStyle(style_).width, color()));
    setNeedsLayout();
}

void ActivityIndicatorView::layoutSubviews() {
    const gfx::Size s = sizeForStyle(style_);
    const gfx::Rect b = bounds();
    // A 20-point wheel in 100×40 bounds at the origin lands at (40, 10).
    spokes_->setFrame({b.x() + (b.width() - s.width) / 2, b.y() + (b.height() - s.height) / 2,
                       s.width, s.height});
}

void ActivityIndicatorView::startAnimating() {
    // Returning early keeps a second start from adding the spin again.
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    auto spin = KeyframeAnimation::animationWithKeyPath("transform.rotation.z");
    std::vector<AnimationValue> steps;
    // The steps are multiples of 30 degrees, the spacing of the spokes. In discrete mode each
    // holds for a twelfth of kCycleDuration, so each step moves the fade pattern on by exactly one
    // spoke.
    for (int i = 0; i < kSpokes; ++i) steps.emplace_back(2 * std::numbers::pi * i / kSpokes);
    spin->setValues(std::move(steps));
    spin->setCalculationMode(CalculationMode::Discrete);
    spin->setDuration(kCycleDuration);
    spin->setRepeatCount(std::numeric_limits<double>::infinity());
    spokes_->addAnimation(spin, kSpinAnimationKey);
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    spokes_->removeAnimationForKey(kSpinAnimationKey);
    if (hidesWhenStopped_) setHidden(true);
}

}  // namespace ui
