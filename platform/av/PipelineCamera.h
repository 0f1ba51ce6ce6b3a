#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/av/CaptureSession.h"
#include "platform/av/PipelineFilter.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

// A camera feeding a frame pipeline: it runs a capture session with one
// camera, turns its frames to the output orientation (portrait stands them
// upright: 480 × 640 from 640 × 480), mirrors them left-right when asked for
// that camera's side, and hands them to its targets on its processing queue.
// No frame is dropped on the way. Configuration from any thread.
class PipelineCamera : public PipelineSource {
  public:
    // None, with the reason, when there is no camera at that position (or none at all).
    static std::shared_ptr<PipelineCamera> create(const std::string& sessionPreset,
                                                  CaptureDevicePosition position,
                                                  foundation::Error* error = nullptr);
    ~PipelineCamera() override;

    CaptureVideoOrientation outputImageOrientation() const;
    void setOutputImageOrientation(CaptureVideoOrientation orientation);
    bool horizontallyMirrorFrontFacingCamera() const { return mirrorFront_; }
    void setHorizontallyMirrorFrontFacingCamera(bool on);
    bool horizontallyMirrorRearFacingCamera() const { return mirrorRear_; }
    void setHorizontallyMirrorRearFacingCamera(bool on);

    bool startCameraCapture(foundation::Error* error = nullptr);
    void stopCameraCapture();
    bool isRunning() const { return session_->isRunning(); }
    // Switches between the front and the back camera; nothing when the other
    // side has none.
    void rotateCamera();
    CaptureDevicePosition cameraPosition() const;

    // For torch, focus and configuration.
    std::shared_ptr<CaptureDevice> inputCamera() const;
    const std::shared_ptr<CaptureSession>& captureSession() const { return session_; }
    foundation::DispatchQueue& processingQueue() { return *queue_; }

    PipelineCamera(std::shared_ptr<CaptureSession> session,
                   std::shared_ptr<CaptureDeviceInput> input);

  private:
    struct Receiver;
    void applyConnection();
    void deliver(const SampleBuffer& buffer);

    std::shared_ptr<CaptureSession> session_;
    std::shared_ptr<CaptureVideoDataOutput> output_ = CaptureVideoDataOutput::create();
    std::shared_ptr<foundation::DispatchQueue> queue_ =
        std::make_shared<foundation::DispatchQueue>("com.zorvel.pipeline.processing");
    std::shared_ptr<Receiver> receiver_;
    mutable std::mutex mutex_;
    std::shared_ptr<CaptureDeviceInput> input_;
    std::atomic<bool> mirrorFront_{false}, mirrorRear_{false};
};

}  // namespace av
