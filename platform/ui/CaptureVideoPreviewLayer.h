#pragma once

#include <memory>

#include "platform/av/CaptureSession.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PlayerLayer.h"

namespace ui {

// Shows a capture session's newest frame, turned and mirrored as its
// connection says and placed by the gravity. Main thread.
class CaptureVideoPreviewLayer : public Layer {
  public:
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(
        std::shared_ptr<av::CaptureSession> session);
    CaptureVideoPreviewLayer() = default;

    const std::shared_ptr<av::CaptureSession>& session() const { return session_; }
    void setSession(std::shared_ptr<av::CaptureSession> session) { session_ = std::move(session); }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }
    // Its orientation and mirroring apply to this layer's picture.
    const std::shared_ptr<av::CaptureConnection>& connection() const { return connection_; }

    // A rectangle of the layer as fractions of the camera's (landscape)
    // picture, (0, 0) its top left; a rectangle beyond the picture gives
    // values beyond 0…1. Zero without a camera.
    gfx::Rect metadataOutputRectOfInterestForRect(const gfx::Rect& rectInLayer) const;

    void drawContent(gfx::Context& context, const ContentDrawing& drawing) const override;
    bool contentChangesWithTime() const override;

  protected:
    CaptureVideoPreviewLayer(const CaptureVideoPreviewLayer&) = default;
    std::shared_ptr<Layer> cloneProperties() const override;

  private:
    // The camera picture's size as shown (after the turn); zero without one.
    gfx::Size shownSize() const;
    gfx::Rect pictureRect() const;

    std::shared_ptr<av::CaptureSession> session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    std::shared_ptr<av::CaptureConnection> connection_ =
        std::make_shared<av::CaptureConnection>(av::MediaType::Video);
};

}  // namespace ui
