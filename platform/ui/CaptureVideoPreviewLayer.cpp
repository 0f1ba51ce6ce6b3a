/*
 * Draws a capture session's newest frame into this layer. shownSize swaps the camera format's
 * sides when the connection turns the picture by 90 or 270 degrees, pictureRect fits that size
 * into the bounds by the gravity, and drawContent draws the frame there with the matching image
 * orientation. metadataOutputRectOfInterestForRect runs the same turn and mirror backwards to map
 * a layer rectangle onto fractions of the sensor picture. contentChangesWithTime asks for redraws
 * only while the layer is visible and its session runs.
 */
#include "platform/ui/CaptureVideoPreviewLayer.h"

#include <algorithm>

#include "platform/graphics/Context.h"

namespace ui {

namespace {

// A point of the shown picture (fractions) back on the sensor's picture.
gfx::Point toSensor(gfx::Point p, int degrees, bool mirrored) {
    // Mirroring is undone before the turn. Example at 90 degrees, not mirrored: shown (0.25, 0.1)
    // gives sensor (0.1, 0.75).
    if (mirrored) p.x = 1 - p.x;
    switch (degrees) {
        case 90:
            return {p.y, 1 - p.x};
        case 180:
            return {1 - p.x, 1 - p.y};
        case 270:
            return {1 - p.y, p.x};
        default:
            return p;
    }
}

// Any degree value other than 90, 180 or 270 is drawn upright, matching the default case of
// toSensor.
gfx::ImageOrientation shownOrientation(int degrees, bool mirrored) {
    using O = gfx::ImageOrientation;
    switch (degrees) {
        case 90:
            return mirrored ? O::LeftMirrored : O::Right;
        case 180:
            return mirrored ? O::DownMirrored : O::Down;
        case 270:
            return mirrored ? O::RightMirrored : O::Left;
        default:
            return mirrored ? O::UpMirrored : O::Up;
    }
}

}  // namespace

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<av::CaptureSession> session) {
    auto layer = std::make_shared<CaptureVideoPreviewLayer>();
    layer->setSession(std::move(session));
    return layer;
}

std::shared_ptr<Layer> CaptureVideoPreviewLayer::cloneProperties() const {
    // The defaulted copy constructor copies the shared pointers, so the clone shows the same
    // session through the same connection object.
    return std::shared_ptr<Layer>(new CaptureVideoPreviewLayer(*this));
}

gfx::Size CaptureVideoPreviewLayer::shownSize() const {
    auto camera = session_ ? session_->camera() : nullptr;
    if (!camera) return {};
    gfx::Size s = camera->activeFormatSize();
    // Example: a 1920×1080 format turned 90 degrees is shown as 1080×1920.
    if (av::clockwiseDegrees(connection_->videoOrientation()) % 180 != 0)
        std::swap(s.width, s.height);
    return s;
}

gfx::Rect CaptureVideoPreviewLayer::pictureRect() const {
    return videoGravityRect(gravity_, shownSize(), bounds());
}

gfx::Rect CaptureVideoPreviewLayer::metadataOutputRectOfInterestForRect(const gfx::Rect& r) const {
    const gfx::Rect picture = pictureRect();
    // An empty picture, for example with no camera, returns a zero rectangle and avoids dividing
    // by a zero width or height below.
    if (picture.isEmpty()) return {};
    const int degrees = av::clockwiseDegrees(connection_->videoOrientation());
    const bool mirrored = connection_->isVideoMirrored();
    auto fraction = [&](double x, double y) {
        return toSensor({(x - picture.x()) / picture.width(), (y - picture.y()) / picture.height()},
                        degrees, mirrored);
    };
    // Each corner is mapped on its own. A turn or mirror can swap which corner is smaller, so min
    // and abs rebuild the rectangle. Example at 180 degrees: shown corners (0.2, 0.3) and (0.4,
    // 0.5) become (0.8, 0.7) and (0.6, 0.5), giving origin (0.6, 0.5) and size 0.2×0.2.
    const gfx::Point a = fraction(r.minX(), r.minY()), b = fraction(r.maxX(), r.maxY());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

void CaptureVideoPreviewLayer::drawContent(gfx::Context& c, const ContentDrawing& drawing) const {
    if (!session_) return;
    auto frame = session_->latestFrame();
    const gfx::Rect rect = pictureRect();
    if (!frame || rect.isEmpty()) return;
    // The image carries the orientation, so drawImage turns and mirrors the raw frame, and the
    // frame's shown size is the one pictureRect was built from.
    const auto image = std::make_shared<gfx::Image>(
        frame, 1.0,
        shownOrientation(av::clockwiseDegrees(connection_->videoOrientation()),
                         connection_->isVideoMirrored()));
    c.save();
    // The clip keeps any part of the picture rectangle that lies outside drawing.bounds from being
    // painted.
    c.clipToRect(drawing.bounds);
    c.drawImage(*image, rect);
    c.restore();
}

bool CaptureVideoPreviewLayer::contentChangesWithTime() const {
    // Without a running session the frame does not change, so redrawing over time is not
    // requested.
    return !isHidden() && session_ && session_->isRunning();
}

}  // namespace ui
