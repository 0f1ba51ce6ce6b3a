/*
 * Animates the image browser in and out with a snapshot view over black. Presenting grows the
 * snapshot from its frame to the destination's frame, then puts it back and shows the real view.
 * Dismissing shrinks it from the source's frame back to its stored frame. Each path finishes the
 * context from its completion block.
 */
#include "ui/ZVImageDetailAnimation.h"

#include "platform/ui/ImageView.h"

namespace {

using Key = ui::TransitionContext::Key;

// The transition reports success unless it was cancelled.
void finish(ui::TransitionContext& context) {
    context.completeTransition(!context.transitionWasCancelled());
}

}  // namespace

double ZVImageDetailAnimation::transitionDuration(const ui::TransitionContext*) const {
    return kDuration;
}

void ZVImageDetailAnimation::animateTransition(ui::TransitionContext& context) {
    auto container = context.containerView();
    // Without a snapshot or a container, the transition completes at once with no animation.
    if (!snapshotView || !container) {
        finish(context);
        return;
    }
    container->setBackgroundColor(gfx::Color::black());
    if (isPresent)
        present(context);
    else
        dismiss(context);
}

void ZVImageDetailAnimation::present(ui::TransitionContext& context) {
    auto container = context.containerView();
    auto snapshot = snapshotView;
    auto to = context.viewForKey(Key::To);
    // The screen below goes at once: only black and the growing picture show.
    if (auto from = context.viewForKey(Key::From)) from->removeFromSuperview();
    container->addSubview(snapshot);
    // The start frame is restored after the animation, so a later dismiss reads it as the frame to
    // shrink back to.
    const gfx::Rect start = snapshot->frame();
    const gfx::Rect end = to ? to->frame() : container->bounds();
    auto* ctx = &context;  // the context lives until it is completed
    ui::View::animate(
        transitionDuration(&context), [snapshot, end] { snapshot->setFrame(end); },
        [ctx, snapshot, start, to, container](bool) {
            snapshot->setFrame(start);
            snapshot->removeFromSuperview();
            // The destination is added only after the snapshot is gone, so the two never show
            // together.
            if (to) container->addSubview(to);
            finish(*ctx);
        });
}

void ZVImageDetailAnimation::dismiss(ui::TransitionContext& context) {
    auto container = context.containerView();
    auto snapshot = snapshotView;
    auto from = context.viewForKey(Key::From);
    // The destination goes in first, so the snapshot added after it lies on top.
    if (auto to = context.viewForKey(Key::To)) container->addSubview(to);
    const gfx::Rect target = snapshot->frame();
    // The snapshot starts where the browser page was, or at the container bounds if that view is
    // missing.
    snapshot->setFrame(from ? from->frame() : container->bounds());
    container->addSubview(snapshot);
    if (from) from->removeFromSuperview();
    auto* ctx = &context;
    ui::View::animate(
        transitionDuration(&context), [snapshot, target] { snapshot->setFrame(target); },
        [ctx, snapshot](bool) {
            // Only the snapshot is removed; the destination stays.
            snapshot->removeFromSuperview();
            finish(*ctx);
        });
}
