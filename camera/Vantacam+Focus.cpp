// Tap-to-focus: the point of interest and the fading box.
#include "camera/Vantacam.h"
#include "camera/ZVFocusBox.h"

void Vantacam::addDefaultFocusBox() {
    alterFocusBox(makeFocusBoxLayer(), makeFocusBoxFade());
}

void Vantacam::alterFocusBox(std::shared_ptr<ui::Layer> layer,
                             std::shared_ptr<ui::Animation> animation) {
    // The old layer leaves its superlayer first, so at most one box is shown. A null layer removes
    // the box entirely.
    if (focusBoxLayer_) focusBoxLayer_->removeFromSuperlayer();
    focusBoxLayer_ = std::move(layer);
    focusBoxAnimation_ = std::move(animation);
    // The box goes on the root view's layer. preview_ sits at the root's origin, so tap points in
    // preview_ place it correctly.
    if (focusBoxLayer_) view()->layer()->addSublayer(focusBoxLayer_);
}

void Vantacam::previewTapped(ui::GestureRecognizer& gesture) {
    if (!tapToFocus_) return;
    const gfx::Point p = gesture.locationInView(preview_.get());
    // Focus gets the converted fractions, while the box is placed at the view point.
    focusAtPoint(convertToPointOfInterestFromViewCoordinates(p));
    showFocusBox(p);
}

void Vantacam::focusAtPoint(gfx::Point pointOfInterest) {
    foundation::Error error;
    if (!focusDevice(videoCaptureDevice_.get(), pointOfInterest, &error)) sendError(error);
}

void Vantacam::showFocusBox(gfx::Point point) {
    if (!focusBoxLayer_) return;
    // Clearing animations first restarts the fade on every tap.
    focusBoxLayer_->removeAllAnimations();
    focusBoxLayer_->setPosition(point);
    if (focusBoxAnimation_) focusBoxLayer_->addAnimation(focusBoxAnimation_, "animateOpacity");
}

gfx::Point Vantacam::convertToPointOfInterestFromViewCoordinates(gfx::Point point) const {
    const gfx::Point unknown{0.5, 0.5};
    if (!captureVideoPreviewLayer_) return unknown;
    const double x = point.x, y = point.y;
    const gfx::Size frame = captureVideoPreviewLayer_->frame().size;
    const double W = frame.width, H = frame.height;
    if (W <= 0 || H <= 0) return unknown;
    const auto gravity = captureVideoPreviewLayer_->videoGravity();
    // Axes swap because the camera's picture is landscape. For W=300, H=400, a tap at (75,100)
    // gives (0.25, 0.75).
    if (gravity == ui::VideoGravity::Resize) return {y / H, 1 - x / W};

    const auto camera = videoDeviceInput_ ? videoDeviceInput_->device() : nullptr;
    const gfx::Size aperture = camera ? camera->activeFormatSize() : gfx::Size{};
    const double aw = aperture.width, ah = aperture.height;
    if (aw <= 0 || ah <= 0) return unknown;
    // t is the picture's aspect seen upright and v is the view's. With v>t the view is wider than
    // the picture.
    const double t = ah / aw, v = W / H;
    if (gravity == ui::VideoGravity::ResizeAspect) {
        if (v > t) {
            const double pw = H * t, bar = (W - pw) / 2;
            // A tap in the letterbox bars falls through to (0.5, 0.5).
            if (x >= bar && x <= bar + pw) return {y / H, 1 - (x - bar) / pw};
        } else {
            const double ph = W / t, bar = (H - ph) / 2;
            if (y >= bar && y <= bar + ph) return {(y - bar) / ph, 1 - x / W};
        }
        return unknown;
    }
    // This is aspect fill, where the picture overflows. For a 1920×1080 aperture in a 400×400
    // view, h≈711.1, and a tap at (100,200) gives (0.5, 0.75).
    if (v > t) {
        const double h = aw * W / ah;
        return {(y + (h - H) / 2) / h, (W - x) / W};
    }
    const double w = ah * H / aw;
    return {y / H, 1 - (x + (w - W) / 2) / w};
}
