/*
 * Builds the focus box layer, its one-shot fade, and the device call that autofocuses at a point.
 * The box is created fully transparent, so it is visible only while the fade runs its opacity from
 * 1 down to 0.
 */
#include "camera/ZVFocusBox.h"

std::shared_ptr<ui::Layer> makeFocusBoxLayer() {
    auto box = ui::Layer::layer();
    box->setBounds({0, 0, 70, 60});
    box->setCornerRadius(5);
    box->setBorderWidth(3);
    box->setBorderColor(gfx::Color::rgba(1, 1, 0));
    box->setOpacity(0);
    return box;
}

std::shared_ptr<ui::BasicAnimation> makeFocusBoxFade() {
    auto fade = ui::BasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(0.75);
    return fade;
}

bool focusDevice(av::CaptureDevice* device, gfx::Point pointOfInterest, foundation::Error* error) {
    if (!device || !device->isFocusPointOfInterestSupported() ||
        !device->isFocusModeSupported(av::CaptureFocusMode::AutoFocus))
        return true;
    // Settings are changed only while the device is locked, and it is unlocked right after both
    // are set.
    if (!device->lockForConfiguration(error)) return false;
    device->setFocusPointOfInterest(pointOfInterest);
    device->setFocusMode(av::CaptureFocusMode::AutoFocus);
    device->unlockForConfiguration();
    return true;
}
