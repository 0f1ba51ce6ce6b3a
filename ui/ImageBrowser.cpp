/*
 * Shows one image view's picture full screen. showImage adds a black backdrop to the key window,
 * holding a copy of the picture placed at the source's window rectangle, then animates the copy to
 * full width while the backdrop fades in. A tap on the backdrop runs hideImage, which animates the
 * copy back and removes the backdrop. The source rectangle sits in a single static shared by both
 * calls, so only the latest one is restored.
 */
#include "ui/ImageBrowser.h"

#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace {

// The tag lets hideImage find the copy inside the backdrop.
constexpr int kImageTag = 1;
constexpr double kDuration = 0.3;

// The source rectangle of the picture on show, in window coordinates.
gfx::Rect& oldFrame() {
    // A second showImage before hiding overwrites this rectangle.
    static gfx::Rect frame;
    return frame;
}

}  // namespace

void ImageBrowser::showImage(const std::shared_ptr<ui::ImageView>& source) {
    auto window = ui::Application::shared().keyWindow();
    if (!source || !window) return;
    auto image = source->image();
    const gfx::Size screen = ui::Screen::main().bounds().size;
    auto background = std::make_shared<ui::View>(gfx::Rect{0, 0, screen.width, screen.height});
    background->setBackgroundColor(gfx::Color::black());
    background->setAlpha(0);
    oldFrame() = source->convertRectToView(source->bounds(), window.get());
    auto imageView = std::make_shared<ui::ImageView>(oldFrame());
    imageView->setImage(image);
    imageView->setTag(kImageTag);
    background->addSubview(imageView);
    window->addSubview(background);
    background->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
            if (g.state() == ui::GestureState::Ended) hideImage(g);
        }));
    // With no image the size is zero, so the copy keeps its frame and only the fade runs.
    const gfx::Size size = image ? image->size() : gfx::Size{};
    ui::View::animate(kDuration, [=] {
        if (size.width > 0) {
            // Keeps the aspect ratio at screen width: a 400×300 image on a 320×568 screen gets h
            // 240 and y 164.
            const double h = size.height * screen.width / size.width;
            imageView->setFrame({0, (screen.height - h) / 2, screen.width, h});
        }
        background->setAlpha(1);
    });
}

void ImageBrowser::hideImage(ui::GestureRecognizer& tap) {
    auto background = tap.view();
    if (!background) return;
    auto imageView = background->viewWithTag(kImageTag);
    // The backdrop is removed in the completion, after the fade-out has finished.
    ui::View::animate(
        kDuration,
        [=] {
            if (imageView) imageView->setFrame(oldFrame());
            background->setAlpha(0);
        },
        [background](bool) { background->removeFromSuperview(); });
}
