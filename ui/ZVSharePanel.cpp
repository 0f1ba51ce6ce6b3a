/*
 * Base of the share panels: a full-screen dim overlay whose taps call tappedCancel, a card view
 * with its own recogniser that takes taps on the card, button wiring that holds the panel only
 * weakly, and an animated dismiss. setUpOverlay and addBackGroundView need the panel to be owned
 * by a shared_ptr already, since both call shared_from_this.
 */
#include "ui/ZVSharePanel.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

void ZVSharePanel::showInView(const std::shared_ptr<ui::View>& view) {
    // A null view falls back to the key window's root controller's view; with neither, the panel
    // is not added anywhere.
    if (view) {
        view->addSubview(shared_from_this());
        return;
    }
    if (auto window = ui::Application::shared().keyWindow())
        if (auto root = window->rootViewController()) root->view()->addSubview(shared_from_this());
}

void ZVSharePanel::setUpOverlay(const gfx::Rect& frame) {
    setFrame(frame);
    setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    setUserInteractionEnabled(true);
    std::weak_ptr<ZVSharePanel> weak = std::static_pointer_cast<ZVSharePanel>(shared_from_this());
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto& g) {
        if (auto self = weak.lock(); self && g.state() == ui::GestureState::Ended)
            self->tappedCancel();
    }));
}

void ZVSharePanel::addBackGroundView(const gfx::Rect& frame, gfx::Color color) {
    backGroundView_ = std::make_shared<ui::View>(frame);
    backGroundView_->setBackgroundColor(color);
    std::weak_ptr<ZVSharePanel> weak = std::static_pointer_cast<ZVSharePanel>(shared_from_this());
    backGroundView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](auto&) {
        if (auto self = weak.lock()) self->tappedBackGroundView();
    }));
    addSubview(backGroundView_);
}

void ZVSharePanel::onTap(ui::Button& button, std::function<void(ui::Button&)> action) {
    std::weak_ptr<ui::View> weak = shared_from_this();
    button.addTarget(
        [weak, action](ui::Control& sender) {
            auto self = weak.lock();
            auto* b = dynamic_cast<ui::Button*>(&sender);
            if (self && b) action(*b);
        },
        ui::ControlEvents::TouchUpInside);
}

void ZVSharePanel::dismiss(const gfx::Rect& to) {
    // The completion holds a strong reference, so the panel lives until the animation ends and
    // then leaves its superview; an unfinished animation leaves it in place.
    auto self = shared_from_this();
    ui::View::animate(
        kAnimation,
        [this, to] {
            backGroundView_->setFrame(to);
            setAlpha(0);
        },
        [self](bool finished) {
            if (finished) self->removeFromSuperview();
        });
}

void ZVSharePanel::performShare(ZVShareAction action, ZVShareCompletion completion) const {
    // from is always replaced by the resolved fromString_, overriding what the caller put there.
    action.from = ZVShareSourceName(fromString_);
    action.perform(std::move(completion));
}
