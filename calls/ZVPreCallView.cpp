/*
 * A draggable countdown strip placed near the bottom-right of a host view. initInView builds it
 * hidden, records the current sign-in ticket, registers for account events and starts the rotation
 * image turning. show unhides it and starts a one-second timer that counts timeInterval_ down; at
 * zero, hiddenView(false) opens the voice call screen. Dragging the button to the top turns on
 * voice do-not-disturb through hiddenView(true); a release anywhere else snaps it back. Countdown,
 * drag and sign-out all finish through end, which ended_ lets run once.
 */
#include "calls/ZVPreCallView.h"

#include <algorithm>

#include "app/ZVExtensionCenter.h"
#include "app/ZVLocalStorage.h"
#include "calls/ZVCallViewController.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImageView+Rotate.h"

namespace {

gfx::Color hex(const char* text, double alpha = 1) {
    // Parses a hex colour with the given alpha and falls back to black when the parse yields
    // nothing.
    return colorWithHexString(text, alpha).value_or(gfx::Color::black());
}

}  // namespace

std::shared_ptr<ZVPreCallView> ZVPreCallView::initInView(
    const std::shared_ptr<ui::View>& view, std::shared_ptr<ZVMessage> message, bool isCallIn,
    std::weak_ptr<ZVMessageRespondDelegate> delegate) {
    // With no host view the frame comes from an empty rect and the strip is not added anywhere.
    const gfx::Rect host = view ? view->frame() : gfx::Rect{};
    auto strip = std::make_shared<ZVPreCallView>(
        gfx::Rect{host.width() - kWidth - 22, host.height() - kHeight - 74, kWidth, kHeight});
    strip->isHiddenPreCallTip_ = ZVLocalStorage::isHiddenPreCallTip();
    strip->message_ = std::move(message);
    strip->isCallIn_ = isCallIn;
    strip->delegate_ = std::move(delegate);
    // Checked in hiddenView, so a finished count does not act for a different sign-in.
    strip->owner_ = AccountManager::sharedAccountManager().signInTicket();
    strip->setupView();
    strip->setTag(kTag);
    strip->setHidden(true);
    if (view) view->addSubview(strip);
    // Lets onLogout end the strip; end and the destructor unregister.
    zvbus::registerObserver<AccountManagerDelegate>(strip);
    rotate360WithDuration(*strip->imageViewRotation_, 1, 0);
    return strip;
}

ZVPreCallView::~ZVPreCallView() {
    // Repeats end's cleanup for a strip that is destroyed without end having run.
    if (timer_) timer_->invalidate();
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

void ZVPreCallView::setupView() {
    const double h = bounds().height();

    viewTipReject_ = std::make_shared<ui::View>(gfx::Rect{0, 0, kWidth, h});
    viewTipReject_->setBackgroundColor(hex("191919", 0.5));
    viewTipReject_->layer()->setCornerRadius(35);
    viewTipReject_->layer()->setBorderColor(hex("fff000"));
    viewTipReject_->layer()->setBorderWidth(4);
    viewTipReject_->setHidden(isHiddenPreCallTip_);
    // A column 14 points wide fits one character per line; it is 130 tall and starts 10 points
    // down.
    auto tip = std::make_shared<ui::Label>(gfx::Rect{(kWidth - 14) / 2, 10, 14, 130});
    tip->setNumberOfLines(0);
    tip->setTextColor(hex("c4bebe"));
    tip->setFont(gfx::Font::systemFont(12));
    tip->setTextAlignment(gfx::TextAlignment::Center);
    // One character a line: the CJK font's tall lines are drawn closer so that
    // all eight fit the column above the button.
    const std::string tipText = "上滑十分钟不响铃";
    tip->setText(tipText);
    // lines is the character count in UTF-16 units, 8 here; natural is the height the label wants
    // at its width.
    const double lines = static_cast<double>(foundation::utf16Length(tipText));
    const double natural = tip->sizeThatFits({tip->frame().width(), 0}).height;
    gfx::ParagraphStyle column;
    column.alignment = gfx::TextAlignment::Center;
    // Spreads the gap between 130 and natural over the 7 spaces between lines, capped at 0 so
    // lines only move closer; e.g. natural 170 gives (130 − 170) / 7 ≈ −5.7.
    column.lineSpacing = std::min(0.0, (tip->frame().height() - natural) / (lines - 1));
    gfx::TextAttributes attributes;
    attributes.paragraphStyle = column;
    tip->setAttributedText(gfx::AttributedString(tipText, attributes));
    viewTipReject_->addSubview(tip);
    addSubview(viewTipReject_);

    buttonPreCall_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The button starts at the bottom of the strip; drags move it between there and the top.
    buttonPreCall_->setFrame({0, h - kButtonSide, kButtonSide, kButtonSide});
    buttonPreCall_->setImage(gfx::Image::named("precall_bg"));
    buttonPreCall_->setImage(gfx::Image::named("precall_bg"), ui::ControlState::Highlighted);
    // A z position of 200 draws the button's layer above the tip.
    buttonPreCall_->layer()->setZPosition(200);

    // Centres a view horizontally in the button, and vertically too unless a top of 0 or more is
    // given.
    const auto centred = [](const std::shared_ptr<ui::View>& v, double top = -1) {
        const gfx::Rect f = v->frame();
        v->setFrame({(kButtonSide - f.width()) / 2, top < 0 ? (kButtonSide - f.height()) / 2 : top,
                     f.width(), f.height()});
    };
    imageViewRotation_ = std::make_shared<ui::ImageView>(gfx::Image::named("precall_rotation"));
    centred(imageViewRotation_);
    imageViewDirect_ = std::make_shared<ui::ImageView>();
    // The arrow points up once the tip has been dismissed before, and down while the tip still
    // shows.
    setDirectImage(isHiddenPreCallTip_ ? "precall_pullup" : "precall_dropdown");
    centred(imageViewDirect_, 12);
    labelCountDown_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, kButtonSide, 20});
    labelCountDown_->setText(std::to_string(timeInterval_));
    labelCountDown_->setTextColor(hex("7e7e7e"));
    labelCountDown_->setFont(gfx::Font::boldSystemFont(16));
    labelCountDown_->setTextAlignment(gfx::TextAlignment::Center);
    centred(labelCountDown_);
    auto energy = std::make_shared<ui::Label>(gfx::Rect{0, kButtonSide - 10 - 15, kButtonSide, 15});
    energy->setText("高能");
    energy->setTextColor(hex("7e7e7e"));
    energy->setFont(gfx::Font::systemFont(12));
    energy->setTextAlignment(gfx::TextAlignment::Center);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             imageViewRotation_, imageViewDirect_, labelCountDown_, energy}) {
        // These subviews ignore touches, so taps and drags reach the button.
        v->setUserInteractionEnabled(false);
        buttonPreCall_->addSubview(v);
    }

    const auto me = std::static_pointer_cast<ZVPreCallView>(shared_from_this());
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(me, &ZVPreCallView::handlePan);
    buttonPreCall_->addGestureRecognizer(pan);
    // Pressing shows the tip; lifting inside or outside restores the state that
    // isHiddenPreCallTip_ calls for.
    buttonPreCall_->addTarget(me, &ZVPreCallView::showTip, ui::ControlEvents::TouchDown);
    buttonPreCall_->addTarget(me, &ZVPreCallView::hiddenTip,
                              ui::ControlEvents::TouchUpInside | ui::ControlEvents::TouchUpOutside);
    addSubview(buttonPreCall_);
}

void ZVPreCallView::setDirectImage(const char* name) {
    imageViewDirect_->setImage(gfx::Image::named(name));
    // Resizes the arrow view to the new image, keeping its origin; with no image the frame is left
    // as it was.
    const gfx::Rect f = imageViewDirect_->frame();
    if (auto image = imageViewDirect_->image())
        imageViewDirect_->setFrame({f.x(), f.y(), image->size().width, image->size().height});
}

void ZVPreCallView::show() {
    setHidden(false);
    // Unhides on every call, but starts the countdown only once and never after end.
    if (timer_ || ended_) return;
    // The timer holds the strip until it ends.
    auto strong = std::static_pointer_cast<ZVPreCallView>(shared_from_this());
    timer_ = foundation::Timer::scheduled(1.0, true,
                                          [strong](foundation::Timer&) { strong->timeAction(); });
}

void ZVPreCallView::timeAction() {
    if (ended_) return;
    --timeInterval_;
    labelCountDown_->setText(std::to_string(timeInterval_));
    // At zero the countdown ends the strip and opens the call screen.
    if (timeInterval_ == 0) hiddenView(false);
}

void ZVPreCallView::hiddenView(bool silence) {
    if (ended_) return;
    // Keeps the strip alive through the calls below, which may drop the timer.
    auto keep = shared_from_this();
    // The sign-out's own news may still be on its way when the count ends.
    const bool ownerSignedIn = AccountManager::sharedAccountManager().isSameSignIn(owner_);
    end();
    // When the sign-in has changed, the strip only ends: it neither silences nor opens a call.
    if (!ownerSignedIn) return;
    if (silence)
        ZVMessageManager::sharedInstance().setVoiceNotDisturbForTimeInterval();
    else
        ZVCallViewController::showVoiceCall(message_, isCallIn_, delegate_.lock(), false);
}

void ZVPreCallView::onLogout() {
    end();
}

void ZVPreCallView::end() {
    if (ended_) return;
    ended_ = true;
    // Holds the strip while dropping the timer and removing it from the host releases their
    // references.
    auto keep = shared_from_this();
    setHidden(true);
    if (timer_) timer_->invalidate();
    timer_.reset();
    removeFromSuperview();
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

void ZVPreCallView::showTip() {
    setDirectImage("precall_dropdown");
    viewTipReject_->setHidden(false);
}

void ZVPreCallView::hiddenTip() {
    // The tip stays visible after a release only until the first completed drag sets
    // isHiddenPreCallTip_.
    viewTipReject_->setHidden(isHiddenPreCallTip_);
    setDirectImage(isHiddenPreCallTip_ ? "precall_pullup" : "precall_dropdown");
}

void ZVPreCallView::handlePan(ui::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    // The strip ends once: a drag still going on when it ended changes nothing.
    if (!pan || ended_) return;
    // Moves the button by the drag's vertical change, clamped so the button stays inside the
    // strip, then resets the translation so the next call sees only new motion.
    const double ty = pan->translationInView(this).y;
    const double half = buttonPreCall_->bounds().width() / 2;
    const double h = bounds().height();
    gfx::Point centre = buttonPreCall_->center();
    centre.y = std::clamp(centre.y + ty, half, h - half);
    buttonPreCall_->setCenter(centre);
    pan->setTranslation({0, 0}, this);
    const auto state = pan->state();
    // Earlier drag states only move the button; a finished or cancelled drag acts.
    if (state != ui::GestureState::Ended && state != ui::GestureState::Cancelled) return;
    // The first completed drag stores that the tip is no longer needed.
    if (!isHiddenPreCallTip_) {
        isHiddenPreCallTip_ = true;
        ZVLocalStorage::hiddenPreCallTip();
    }
    // A release clamped to the very top silences; anywhere else the button animates back to the
    // bottom over kSnapBack.
    if (centre.y == half) {
        hiddenView(true);
        return;
    }
    // The completion holds a weak pointer, so an ended strip is not kept alive waiting for it.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        kSnapBack,
        [this, h, half] {
            gfx::Point c = buttonPreCall_->center();
            c.y = h - half;
            buttonPreCall_->setCenter(c);
        },
        [weak](bool) {
            if (auto strip = std::static_pointer_cast<ZVPreCallView>(weak.lock()))
                strip->hiddenTip();
        });
}
