/*
 * Gives each blur style its tint and radius, and keeps the visual effect view's content view as
 * its bottom-most subview, sized to its bounds. Without a blurring renderer, the view just fills
 * its bounds with the tint.
 */
#include "platform/ui/VisualEffectView.h"

#include "platform/graphics/Context.h"

namespace ui {

gfx::Color BlurEffect::tint() const {
    switch (style_) {
        case Style::ExtraLight:
            return gfx::Color::white(0.97, 0.82);
        case Style::Light:
            return gfx::Color::white(1, 0.3);
        case Style::Dark:
            return gfx::Color::white(0.11, 0.73);
    }
    // Reached only if style_ holds a value outside the enum.
    return gfx::Color::clear();
}

double BlurEffect::radius() const {
    return style_ == Style::ExtraLight ? 20 : 30;
}

VisualEffectView::VisualEffectView(std::shared_ptr<BlurEffect> effect)
    : effect_(std::move(effect)) {
    // Built detached: during construction weak_from_this is still expired, so contentView() defers
    // inserting it until the view is owned by a shared_ptr, and didMoveToSuperview then attaches
    // it.
    content_ = std::make_shared<View>();
}

VisualEffectView::VisualEffectView(std::shared_ptr<BlurEffect> effect, const gfx::Rect& frame)
    : View(frame), effect_(std::move(effect)) {
    content_ = std::make_shared<View>(gfx::Rect{0, 0, frame.width(), frame.height()});
}

void VisualEffectView::setEffect(std::shared_ptr<BlurEffect> effect) {
    effect_ = std::move(effect);
    setNeedsDisplay();
}

const std::shared_ptr<View>& VisualEffectView::contentView() {
    // The superview check keeps repeated calls from inserting it again. Index 0 puts it beneath
    // any subviews already added directly.
    if (!weak_from_this().expired() && content_->superview().get() != this) {
        content_->setFrame(bounds());
        content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        insertSubview(content_, 0);
    }
    return content_;
}

void VisualEffectView::layoutSubviews() {
    // A detached content view is left alone.
    if (content_->superview().get() == this) content_->setFrame(bounds());
}

void VisualEffectView::drawRect(gfx::Context& context, const gfx::Rect&) {
    // With no effect nothing is drawn, not even the tint.
    if (!effect_) return;
    context.setFillColor(effect_->tint());
    context.fillRect(bounds());
}

}  // namespace ui
