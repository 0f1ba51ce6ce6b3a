/*
 * Builds a capture session around one camera input and one video data output. The output's sample
 * buffers reach a Receiver on the processing queue, which hands each frame to the pipeline targets
 * through deliver. The Receiver holds a raw back pointer, guarded by its own mutex and cleared in
 * the destructor, so a frame arriving during teardown is dropped rather than sent to a dead
 * camera. The input is swapped under mutex_, and mirroring is worked out again from the current
 * position whenever the input or either mirror flag changes.
 */
#include "platform/av/PipelineCamera.h"

#include "platform/av/MediaError.h"

namespace av {

// The data output's delegate; it lets go of the camera when the camera goes.
struct PipelineCamera::Receiver : CaptureOutputSampleBufferDelegate {
    // Held for the whole delivery, so the destructor's clearing of camera waits for a frame
    // already in progress.
    std::mutex mutex;
    PipelineCamera* camera = nullptr;
    void captureOutput(CaptureOutput&, const SampleBuffer& buffer, CaptureConnection&) override {
        std::lock_guard lock(mutex);
        if (camera) camera->deliver(buffer);
    }
};

// A missing device sets the error here; a failing input leaves the error to
// CaptureDeviceInput::create.
std::shared_ptr<PipelineCamera> PipelineCamera::create(const std::string& sessionPreset,
                                                       CaptureDevicePosition position,
                                                       foundation::Error* error) {
    auto device = CaptureDevice::device(MediaType::Video, position);
    if (!device) {
        if (error) *error = mediaError(kMediaErrorInvalidState, "No camera is available");
        return nullptr;
    }
    auto input = CaptureDeviceInput::create(device, error);
    if (!input) return nullptr;
    auto session = CaptureSession::create();
    session->setSessionPreset(sessionPreset);
    return std::make_shared<PipelineCamera>(std::move(session), std::move(input));
}

PipelineCamera::PipelineCamera(std::shared_ptr<CaptureSession> session,
                               std::shared_ptr<CaptureDeviceInput> input)
    : session_(std::move(session)),
      receiver_(std::make_shared<Receiver>()),
      input_(std::move(input)) {
    receiver_->camera = this;
    // Late frames are kept, so every captured frame is delivered.
    output_->setAlwaysDiscardsLateVideoFrames(false);
    output_->setSampleBufferDelegate(receiver_, queue_);
    session_->beginConfiguration();
    session_->addInput(input_);
    session_->addOutput(output_);
    session_->commitConfiguration();
    // Sets mirroring for the starting camera's side once both input and output are in the session.
    applyConnection();
}

PipelineCamera::~PipelineCamera() {
    // Stopped first so no new frames come; the lock then waits out a delivery already inside
    // captureOutput before camera is cleared.
    session_->stopRunning();
    std::lock_guard lock(receiver_->mutex);
    receiver_->camera = nullptr;
}

CaptureVideoOrientation PipelineCamera::outputImageOrientation() const {
    return output_->connection()->videoOrientation();
}

void PipelineCamera::setOutputImageOrientation(CaptureVideoOrientation orientation) {
    output_->connection()->setVideoOrientation(orientation);
}

void PipelineCamera::setHorizontallyMirrorFrontFacingCamera(bool on) {
    mirrorFront_ = on;
    applyConnection();
}

void PipelineCamera::setHorizontallyMirrorRearFacingCamera(bool on) {
    mirrorRear_ = on;
    applyConnection();
}

void PipelineCamera::applyConnection() {
    // The front position uses mirrorFront_, and any other position uses mirrorRear_.
    output_->connection()->setVideoMirrored(cameraPosition() == CaptureDevicePosition::Front
                                                ? mirrorFront_.load()
                                                : mirrorRear_.load());
}

bool PipelineCamera::startCameraCapture(foundation::Error* error) {
    return session_->startRunning(error);
}

void PipelineCamera::stopCameraCapture() {
    session_->stopRunning();
}

std::shared_ptr<CaptureDevice> PipelineCamera::inputCamera() const {
    std::lock_guard lock(mutex_);
    return input_->device();
}

CaptureDevicePosition PipelineCamera::cameraPosition() const {
    return inputCamera()->position();
}

void PipelineCamera::rotateCamera() {
    const auto other = cameraPosition() == CaptureDevicePosition::Front
                           ? CaptureDevicePosition::Back
                           : CaptureDevicePosition::Front;
    auto input = CaptureDeviceInput::create(CaptureDevice::device(MediaType::Video, other));
    // With no input for the other side, the current input and session stay as they are.
    if (!input) return;
    std::shared_ptr<CaptureDeviceInput> old;
    {
        // Swapped under mutex_ so inputCamera sees either the old or the new input; the session
        // itself is changed outside the lock.
        std::lock_guard lock(mutex_);
        old = input_;
        input_ = input;
    }
    session_->beginConfiguration();
    session_->removeInput(old);
    session_->addInput(input);
    // Inside the configuration block and after input_ is already the new one, so the new side's
    // mirroring is committed together with the switch.
    applyConnection();
    session_->commitConfiguration();
}

void PipelineCamera::deliver(const SampleBuffer& buffer) {
    sendToTargets(buffer.imageBuffer, buffer.presentationTime);
}

}  // namespace av
