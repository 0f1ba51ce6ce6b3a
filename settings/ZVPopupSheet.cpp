/*
 * Implements the shared bottom sheet. The constructor lays out a 320-point-wide white sheet with a
 * yellow 44-point title bar that holds a centred bold title and two 60-point text buttons.
 * showInView wires the buttons once, pushes the sheet in, docks it to the bottom of the parent at
 * the parent's width and stretches the bar to match. Both buttons lead to close, which pushes the
 * sheet out, schedules its removal after kCloseDuration and reports the index to the delegate
 * right away.
 */
#include "settings/ZVPopupSheet.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Animation.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kButtonWidth = 60;

// Used by both showing and closing, with the same duration and ease-in-ease-out timing; only the
// direction and the key differ.
void pushTransition(ui::View& view, ui::Transition::Subtype from, const std::string& key) {
    auto t = ui::Transition::animation();
    t->setType(ui::Transition::Type::Push);
    t->setSubtype(from);
    t->setDuration(ZVPopupSheet::kCloseDuration);
    t->setTimingFunction(ui::TimingFunction(ui::TimingFunction::Name::EaseInEaseOut));
    view.layer()->addAnimation(t, key);
}

// Gives the cancel and done buttons the same look, a dark 16-point title; the caller sets the
// frame.
std::shared_ptr<ui::Button> barButton(const std::string& title, const gfx::Rect& frame) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(colorWithHexColorString("191919", 1));
    b->titleLabel()->setFont(gfx::Font::systemFont(16));
    return b;
}

}  // namespace

ZVPopupSheet::ZVPopupSheet(const std::string& title,
                           std::weak_ptr<ui::ActionSheetDelegate> delegate, double contentHeight,
                           std::string showAnimationKey)
    : showAnimationKey_(std::move(showAnimationKey)) {
    setDelegate(std::move(delegate));
    const double width = 320;  // widened to the parent when shown
    // Height is the 44-point bar plus the content, so a 200-point content area gives a 244-point
    // sheet.
    setFrame({0, 0, width, kTitleBarHeight + contentHeight});
    setBackgroundColor(gfx::Color::whiteColor());
    titleView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kTitleBarHeight});
    titleView_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    addSubview(titleView_);
    titleLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, width, kTitleBarHeight});
    titleLabel_->setText(title);
    titleLabel_->setFont(gfx::Font::boldSystemFont(16));
    titleLabel_->setTextColor(colorWithHexColorString("191919", 1));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleView_->addSubview(titleLabel_);
    cancelButton_ = barButton("取消", {0, 0, kButtonWidth, kTitleBarHeight});
    titleView_->addSubview(cancelButton_);
    // Flush with the right edge: x = 320 - 60 = 260.
    doneButton_ = barButton("确定", {width - kButtonWidth, 0, kButtonWidth, kTitleBarHeight});
    titleView_->addSubview(doneButton_);
}

// The wired_ flag stops repeated showInView calls from adding second targets. The weak captures
// keep the sheet's own buttons from holding it alive.
void ZVPopupSheet::wireButtons() {
    // The actions need the sheet's shared pointer, which the constructor has not.
    if (wired_) return;
    wired_ = true;
    std::weak_ptr<ui::View> weak = weak_from_this();
    cancelButton_->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<ZVPopupSheet>(weak.lock())) self->cancel();
        },
        ui::ControlEvents::TouchUpInside);
    doneButton_->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<ZVPopupSheet>(weak.lock())) self->done();
        },
        ui::ControlEvents::TouchUpInside);
}

void ZVPopupSheet::showInView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    wireButtons();
    pushTransition(*this, ui::Transition::Subtype::FromTop, showAnimationKey_);
    setAlpha(1);
    const gfx::Rect parent = view->bounds();
    const double height = frame().height();
    // Docked to the bottom: a 260-point sheet in a 568-point-tall parent gets y = 308.
    setFrame({0, parent.height() - height, parent.width(), height});
    // The done control keeps its distance to the right edge.
    const double grow = parent.width() - titleView_->frame().width();
    gfx::Rect bar = titleView_->frame();
    titleView_->setFrame({bar.minX(), bar.minY(), parent.width(), bar.height()});
    gfx::Rect label = titleLabel_->frame();
    titleLabel_->setFrame({label.minX(), label.minY(), parent.width(), label.height()});
    gfx::Rect doneFrame = doneButton_->frame();
    doneButton_->setFrame(
        {doneFrame.minX() + grow, doneFrame.minY(), doneFrame.width(), doneFrame.height()});
    // Added to the parent last, once its frame is final.
    view->addSubview(shared_from_this());
}

void ZVPopupSheet::cancel() {
    close(0);
}

void ZVPopupSheet::done() {
    close(1);
}

void ZVPopupSheet::close(long index) {
    // The exit push always uses this fixed key, whatever key the subclass gave for showing.
    pushTransition(*this, ui::Transition::Subtype::FromBottom, "TSLocateView");
    setAlpha(0);
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Removal waits for the push-out to finish. The weak capture means a sheet freed in the
    // meantime is not brought back.
    foundation::dispatchAfter(kCloseDuration, foundation::DispatchQueue::main(), [weak] {
        if (auto self = weak.lock()) self->removeFromSuperview();
    });
    // The delegate is called synchronously, before removal, while the sheet's state (such as a
    // picked date) can still be read.
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
}
