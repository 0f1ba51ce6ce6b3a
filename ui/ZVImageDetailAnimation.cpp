#include "ui/ZVImageDetailAnimation.h"

#include "platform/ui/ImageView.h"

double ZVImageDetailAnimation::transitionDuration(const ui::TransitionContext*) const {
    return kDuration;
}

void ZVImageDetailAnimation::animateTransition(ui::TransitionContext& context) {
    auto container = context.containerView();
    auto snapshot = snapshotView;
    using Key = ui::TransitionContext::Key;
    auto* ctx = &context;
    if (!snapshot || !container) {
        context.completeTransition(!context.transitionWasCancelled());
        return;
    }
    const gfx::Rect start = snapshot->frame();
    if (isPresent) {
        container->setBackgroundColor(gfx::Color::black());
        auto to = context.viewForKey(Key::To);
        auto toController = context.viewControllerForKey(Key::To);
        if (auto from = context.viewForKey(Key::From)) from->removeFromSuperview();
        container->addSubview(snapshot);
        const gfx::Rect end =
            toController ? context.finalFrameForViewController(*toController) : container->bounds();
        ui::View::animate(
            kDuration, [snapshot, end] { snapshot->setFrame(end); },
            [ctx, snapshot, start, to, container, end](bool) {
                snapshot->setFrame(start);
                snapshot->removeFromSuperview();
                if (to) {
                    to->setFrame(end);
                    container->addSubview(to);
                }
                ctx->completeTransition(!ctx->transitionWasCancelled());
            });
        return;
    }
    auto from = context.viewForKey(Key::From);
    if (auto to = context.viewForKey(Key::To)) container->insertSubview(to, 0);
    snapshot->setFrame(from ? from->frame() : container->bounds());
    container->addSubview(snapshot);
    if (from) from->removeFromSuperview();
    ui::View::animate(
        kDuration, [snapshot, start] { snapshot->setFrame(start); },
        [ctx, snapshot](bool) {
            snapshot->removeFromSuperview();
            ctx->completeTransition(!ctx->transitionWasCancelled());
        });
}
