#include "calls/ZVPreCallView.h"

std::shared_ptr<ZVPreCallView> ZVPreCallView::initInView(
    const std::shared_ptr<ui::View>& view, std::shared_ptr<ZVMessage> message, bool isCallIn,
    std::weak_ptr<ZVMessageRespondDelegate> delegate) {
    const gfx::Rect bounds = view ? view->bounds() : gfx::Rect{};
    auto overlay = std::make_shared<ZVPreCallView>(
        gfx::Rect{bounds.width() - kWidth - 10, bounds.height() - kHeight - 60, kWidth, kHeight});
    overlay->setTag(kTag);
    overlay->message_ = std::move(message);
    overlay->isCallIn_ = isCallIn;
    overlay->delegate_ = std::move(delegate);
    overlay->setHidden(true);
    if (view) view->addSubview(overlay);
    return overlay;
}

ZVPreCallView::~ZVPreCallView() {
    if (timer_) timer_->invalidate();
}

void ZVPreCallView::show() {
    setHidden(false);
    if (timer_) return;
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = foundation::Timer::scheduled(1.0, true, [weak](foundation::Timer&) {
        if (auto self = std::static_pointer_cast<ZVPreCallView>(weak.lock())) ++self->ticks_;
    });
}
