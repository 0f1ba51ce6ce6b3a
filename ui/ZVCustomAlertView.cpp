/*
 * A full-screen overlay at 50% black. show builds a centred box holding the picture and,
 * optionally, a label, then adds the overlay to the application's first window. Any touch that
 * ends on the overlay removes it.
 */
#include "ui/ZVCustomAlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/UIColor+Hex.h"

ZVCustomAlertView::ZVCustomAlertView(gfx::ImagePtr image, std::optional<std::string> message)
    : ui::View(ui::Screen::main().bounds()),
      image_(std::move(image)),
      message_(std::move(message)) {
    setBackgroundColor(colorWithHexString("#000000", 0.5));
}

void ZVCustomAlertView::show() {
    setupView();
    auto windows = ui::Application::shared().windows();
    // With no window, nothing is shown.
    if (!windows.empty()) windows.front()->addSubview(shared_from_this());
}

void ZVCustomAlertView::hide() {
    removeFromSuperview();
}

void ZVCustomAlertView::touchesEnded(const ui::TouchSet&, const ui::Event*) {
    hide();
}

void ZVCustomAlertView::setupView() {
    // The box is built only once, so setImage or setMessage after the first show does not change
    // it.
    if (dialogView_) return;
    const gfx::Size size = image_ ? image_->size() : gfx::Size{};
    // The box takes the picture's size; without a picture it has zero size.
    dialogView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, size.width, size.height});
    dialogView_->setBackgroundColor(gfx::Color::clear());
    if (image_) {
        auto imageView = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, size.width, size.height});
        imageView->setImage(image_);
        dialogView_->addSubview(imageView);
    }
    // Over the picture, so the text stays readable.
    if (message_) {
        auto label = std::make_shared<ui::Label>();
        label->setText(*message_);
        label->setFont(gfx::Font::systemFont(18));
        label->sizeToFit();
        const gfx::Size l = label->frame().size;
        // Centred over the picture's width, in the middle of its lower half.
        label->setFrame(
            {(size.width - l.width) / 2, size.height * 3 / 4 - l.height / 2, l.width, l.height});
        dialogView_->addSubview(label);
    }
    dialogView_->setCenter(bounds().center());
    addSubview(dialogView_);
    // This lets the overlay receive the touches that end in touchesEnded.
    setUserInteractionEnabled(true);
}
