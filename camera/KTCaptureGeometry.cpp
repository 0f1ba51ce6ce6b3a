/*
 * Holds the geometry shared by the camera preview and the movie writer: a centred aspect crop and
 * the display transform that depends on orientation.
 */
#include "camera/KTCaptureGeometry.h"

#include <numbers>

#include "platform/ui/PlayerLayer.h"

gfx::Rect CenterCropRect(const gfx::Rect& s, const gfx::Rect& t) {
    // Fits the target's size inside the source: a 1920×1080 frame with a 375×667 target gives
    // 607.2×1080 at x 656.4.
    return ui::videoGravityRect(ui::VideoGravity::ResizeAspect, t.size, s);
}

gfx::AffineTransform CaptureVideoTransform(ui::DeviceOrientation orientation,
                                           av::CaptureDevicePosition position) {
    using O = ui::DeviceOrientation;
    constexpr double pi = std::numbers::pi;
    double angle;
    switch (orientation) {
        case O::Portrait:
        case O::FaceUp:
        case O::FaceDown:
            angle = pi / 2;
            break;
        case O::PortraitUpsideDown:
            angle = 3 * pi / 2;
            break;
        case O::LandscapeRight:
            angle = pi;
            break;
        // Landscape left and every other orientation, unknown included, give identity with no
        // mirroring, even for the front camera.
        default:
            return gfx::AffineTransform::identity();
    }
    const auto base = position == av::CaptureDevicePosition::Front
                          ? gfx::AffineTransform::makeScale(-1, 1)
                          : gfx::AffineTransform::identity();
    return base.rotated(angle);
}
