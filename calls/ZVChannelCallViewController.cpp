#include "calls/ZVChannelCallViewController.h"

#include "calls/ZVRadarView.h"
#include "feed/ZVPostModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

ZVChannelCallViewController::ZVChannelCallViewController(std::shared_ptr<ZVPostModel> voicePost)
    : postModel_(std::move(voicePost)) {}

ZVChannelCallViewController::~ZVChannelCallViewController() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<ZVChannelCallViewController> ZVChannelCallViewController::self() {
    return std::static_pointer_cast<ZVChannelCallViewController>(shared_from_this());
}

void ZVChannelCallViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString("131718", 0.9).value_or(gfx::Color::black()));
    setTitle("通话");
}

void ZVChannelCallViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
}

void ZVChannelCallViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
}

void ZVChannelCallViewController::setCallState(unsigned state) {
    callState_ = state;
}

void ZVChannelCallViewController::rejectCallAction() {
    closeAction();
}

void ZVChannelCallViewController::closeAction() {
    if (closed_) return;
    closed_ = true;
    dismissViewController(true);
}

void ZVChannelCallViewController::sensorStateChange() {}
void ZVChannelCallViewController::appWillResignActiveNotification() {}
void ZVChannelCallViewController::appDidBecomeActiveNotification() {}
void ZVChannelCallViewController::didFinishPlaying(av::StreamingAudioPlayer&, const std::string&,
                                                   av::StreamingStopReason, double, double) {}
