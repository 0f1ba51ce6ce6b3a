// Stills, movies, flash and torch.
#include "camera/Vantacam.h"

#include "platform/av/MediaError.h"
#include "ui/UIImage+Extensions.h"

void Vantacam::capture(bool crop) {
    auto delegate = delegate_.lock();
    // With no session or still output (before initialize finishes, or after it stopped early), the
    // delegate gets kVantacamErrorNoSession at once, synchronously.
    if (!session_ || !stillImageOutput_) {
        if (delegate)
            delegate->onCapturePhoto(*this, nullptr, std::nullopt,
                                     VantacamError(kVantacamErrorNoSession));
        return;
    }
    auto connection = stillImageOutput_->connectionWithMediaType(av::MediaType::Video);
    // The orientation is set on every shot, so the still follows orientationForConnection at the
    // moment of capture.
    if (connection) connection->setVideoOrientation(orientationForConnection());
    // Held weakly, so a pending capture does not keep the camera alive. If it is gone by
    // completion, no delegate hears.
    std::weak_ptr<Vantacam> weak = self();
    stillImageOutput_->captureStillImageAsynchronously(
        connection,
        [weak, crop](std::optional<av::StillImage> still, std::optional<foundation::Error> error) {
            auto camera = weak.lock();
            if (!camera) return;
            gfx::ImagePtr image;
            std::optional<av::ExifDictionary> metadata;
            if (still) {
                metadata = still->exif;
                image = gfx::Image::fromData(still->jpegData);
                // Cropping happens before fixOrientation, so the rect applies to the unrotated
                // capture.
                if (image && crop) camera->cropImageUsingPreviewBounds(image);
                if (image) image = fixOrientation(image);
            }
            if (auto delegate = camera->delegate_.lock())
                delegate->onCapturePhoto(*camera, image, metadata, error);
        });
}

void Vantacam::cropImageUsingPreviewBounds(gfx::ImagePtr& image) const {
    // The rect of interest is in 0…1 fractions of the capture. For example, (0.1, 0, 0.8, 1) on
    // 4032×3024 crops (403.2, 0, 3225.6, 3024). If the crop fails, the image stays whole.
    const gfx::Rect r = captureVideoPreviewLayer_->metadataOutputRectOfInterestForRect(
        captureVideoPreviewLayer_->bounds());
    const double w = image->pixelWidth(), h = image->pixelHeight();
    auto cropped =
        image->withScale(1)->cropped({r.x() * w, r.y() * h, r.width() * w, r.height() * h});
    if (cropped) image = std::move(cropped);
}

void Vantacam::startRecordingWithOutputUrl(const std::string& url) {
    if (!videoEnabled_) {
        sendError(VantacamError(kVantacamErrorVideoNotEnabled));
        return;
    }
    auto writer = movieWriter();
    if (!writer) {
        // Nothing would be written: say so rather than record for ever.
        if (auto delegate = delegate_.lock())
            delegate->onRecordVideo(
                *this, url,
                av::mediaError(av::kMediaErrorInvalidState, "The camera is not running"));
        return;
    }
    // Flash mode 1 (on) lights the torch for the movie. didWriteMovieAtURL or
    // didFailWritingMovieAtURL turns it off.
    if (flash_ == 1) enableTorch(true);
    // Only the writer callbacks clear recording_. stopRecording does not.
    recording_ = true;
    writer->setOutputURL(url);
    writer->startWriting();
}

void Vantacam::stopRecording() {
    // Without video, stopping is silent, while starting reports an error.
    if (!videoEnabled_) return;
    if (auto writer = movieWriter()) writer->stopWriting();
}

void Vantacam::didWriteMovieAtURL(const std::string& url) {
    recording_ = false;
    enableTorch(false);
    if (auto delegate = delegate_.lock()) delegate->onRecordVideo(*this, url, std::nullopt);
}

void Vantacam::didFailWritingMovieAtURL(const std::string& url, const foundation::Error& error) {
    recording_ = false;
    enableTorch(false);
    if (auto delegate = delegate_.lock()) delegate->onRecordVideo(*this, url, error);
}

bool Vantacam::updateFlashMode(unsigned mode) {
    if (!session_ || !videoCaptureDevice_) return false;
    // Mode 1 is on, 2 is auto, and any other value (for example 7) is off.
    const auto deviceMode = mode == 1   ? av::CaptureFlashMode::On
                            : mode == 2 ? av::CaptureFlashMode::Auto
                                        : av::CaptureFlashMode::Off;
    // An unsupported mode returns false without an error and leaves flash_ unchanged.
    if (!videoCaptureDevice_->isFlashModeSupported(deviceMode)) return false;
    foundation::Error error;
    if (!videoCaptureDevice_->lockForConfiguration(&error)) {
        sendError(error);
        return false;
    }
    videoCaptureDevice_->setFlashMode(deviceMode);
    videoCaptureDevice_->unlockForConfiguration();
    // flash_ keeps the device mode's numeric value, which flash() reports.
    flash_ = unsigned(deviceMode);
    return true;
}

void Vantacam::enableTorch(bool on) {
    if (!session_ || !isTorchAvailable()) return;
    session_->beginConfiguration();
    const bool locked = videoCaptureDevice_->lockForConfiguration();
    videoCaptureDevice_->setTorchMode(on ? av::CaptureTorchMode::On : av::CaptureTorchMode::Off);
    // Unlock is called only after a lock that succeeded.
    if (locked) videoCaptureDevice_->unlockForConfiguration();
    session_->commitConfiguration();
}

bool Vantacam::isFlashAvailable() const {
    return videoCaptureDevice_ && videoCaptureDevice_->hasFlash() &&
           videoCaptureDevice_->isFlashAvailable();
}

bool Vantacam::isTorchAvailable() const {
    return videoCaptureDevice_ && videoCaptureDevice_->hasTorch() &&
           videoCaptureDevice_->isTorchAvailable();
}
