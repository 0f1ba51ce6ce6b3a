#include "settings/ZVResendCountdown.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

ZVResendCountdown::~ZVResendCountdown() {
    stop();
}

void ZVResendCountdown::setButton(std::shared_ptr<ui::Button> button) {
    button_ = std::move(button);
    setTitle(kResendTitle);
}

void ZVResendCountdown::setTitle(const std::string& title) {
    button_->titleLabel()->setText(title);
    button_->setTitle(title);
}

void ZVResendCountdown::start() {
    if (seconds_ < 1) seconds_ = kSeconds;
    button_->setEnabled(false);
    if (looks_.countingBackground) button_->setBackgroundColor(*looks_.countingBackground);
    setTitle(std::to_string(seconds_) + "秒");
    button_->setTitleColor(looks_.countingTitle, ui::ControlState::Normal);
    button_->setTitleColor(looks_.countingTitle, ui::ControlState::Disabled);
    stop();
    // The timer goes before this object does (stop in the destructor), so
    // its block may hold the plain pointer.
    timer_ = foundation::Timer::scheduled(1, true, [this](foundation::Timer&) { tick(); });
    // Kept alive here: a last second going at once drops timer_ inside fire.
    auto timer = timer_;
    timer->fire();
}

void ZVResendCountdown::tick() {
    --seconds_;
    if (seconds_ <= 0) {
        seconds_ = 0;
        showIdle();
    } else {
        setTitle(std::to_string(seconds_) + "秒");
    }
}

void ZVResendCountdown::showIdle() {
    stop();
    button_->setEnabled(true);
    if (looks_.idleBackground) button_->setBackgroundColor(*looks_.idleBackground);
    setTitle(kResendTitle);
    button_->setTitleColor(looks_.idleTitle);
}

void ZVResendCountdown::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}
