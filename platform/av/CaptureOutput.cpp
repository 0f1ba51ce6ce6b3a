/*
 * Carries frames and sound from a capture session to its outputs. The session calls takeFrame and
 * takeSound on the device's thread. The video data output turns and mirrors each frame as its
 * connection says and posts it to the delegate's queue, dropping frames while an earlier one still
 * waits. The audio data output posts every buffer. The still image output gathers requests until
 * the next frame, encodes that frame as a JPEG with EXIF values on the global queue and completes
 * every request on the main queue. sessionStopped cancels any requests still waiting.
 */
#include "platform/av/CaptureOutput.h"

#include <ctime>

#include "platform/av/MediaError.h"
#include "platform/av/detail/Pictures.h"

namespace av {

namespace {

// Percent; it is passed to jpegData as 0.9.
constexpr int kStillQuality = 90;

MediaTime captureTime(double seconds) {
    return MediaTime::fromSeconds(seconds, kCaptureTimescale);
}

// The picture turned and mirrored as the connection says; the same one when
// it says nothing.
std::shared_ptr<const gfx::PixelBuffer> oriented(const std::shared_ptr<const gfx::PixelBuffer>& in,
                                                 const CaptureConnection& c) {
    const int degrees = clockwiseDegrees(c.videoOrientation());
    // The unchanged input buffer is shared rather than copied.
    if (degrees == 0 && !c.isVideoMirrored()) return in;
    // A quarter turn swaps the sides. A 1280 × 720 sensor frame in Portrait becomes 720 × 1280.
    const bool quarter = degrees == 90 || degrees == 270;
    auto out = std::make_shared<gfx::PixelBuffer>(quarter ? in->height : in->width,
                                                  quarter ? in->width : in->height);
    detail::turnPixels(in->pixels.data(), in->width, in->height, degrees, c.isVideoMirrored(),
                       out->pixels.data());
    return out;
}

// How a JPEG's tag shows the sensor's picture the connection's way up.
gfx::ImageOrientation imageOrientation(const CaptureConnection& c) {
    using O = gfx::ImageOrientation;
    const bool m = c.isVideoMirrored();
    // Stills keep the sensor's pixels and only tag their way up, unlike video frames, which are
    // turned. Portrait without mirroring, for example, is tagged Right.
    switch (c.videoOrientation()) {
        case CaptureVideoOrientation::Portrait:
            return m ? O::LeftMirrored : O::Right;
        case CaptureVideoOrientation::PortraitUpsideDown:
            return m ? O::RightMirrored : O::Left;
        case CaptureVideoOrientation::LandscapeLeft:
            return m ? O::DownMirrored : O::Down;
        case CaptureVideoOrientation::LandscapeRight:
            break;
    }
    return m ? O::UpMirrored : O::Up;
}

std::string exifDate(double seconds) {
    // Fractional seconds are truncated, and the time is written in UTC in EXIF's colon-separated
    // form.
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm);
    return text;
}

}  // namespace

int clockwiseDegrees(CaptureVideoOrientation o) {
    // LandscapeRight is the sensor's own way up and needs no turn, so it leaves the switch and
    // gives 0.
    switch (o) {
        case CaptureVideoOrientation::Portrait:
            return 90;
        case CaptureVideoOrientation::PortraitUpsideDown:
            return 270;
        case CaptureVideoOrientation::LandscapeLeft:
            return 180;
        case CaptureVideoOrientation::LandscapeRight:
            break;
    }
    return 0;
}

std::shared_ptr<CaptureVideoDataOutput> CaptureVideoDataOutput::create() {
    return std::make_shared<CaptureVideoDataOutput>();
}

void CaptureDataOutput::setSampleBufferDelegate(
    std::weak_ptr<CaptureOutputSampleBufferDelegate> delegate,
    std::shared_ptr<foundation::DispatchQueue> queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = std::move(queue);
}

std::shared_ptr<foundation::DispatchQueue> CaptureDataOutput::delegateQueue(
    std::weak_ptr<CaptureOutputSampleBufferDelegate>* delegate) {
    // A disabled connection gives no queue, so its frames and sound are skipped before the mutex
    // is taken.
    if (!connection_->isEnabled()) return nullptr;
    std::lock_guard lock(mutex_);
    *delegate = delegate_;
    return queue_;
}

VideoSettings CaptureVideoDataOutput::recommendedVideoSettingsForAssetWriter(ExportFileType) const {
    // The sensor size is zero until it is set, and then 1280 × 720 is assumed.
    int w = sensorWidth_, h = sensorHeight_;
    if (w == 0) w = 1280, h = 720;
    // A quarter turn swaps the sides, so Portrait at 1280 × 720 recommends 720 × 1280.
    if (clockwiseDegrees(connection_->videoOrientation()) % 180 != 0) std::swap(w, h);
    VideoSettings s;
    s.width = w;
    s.height = h;
    // At 1280 × 720 this gives 5,529,600 bits per second.
    s.averageBitRate = long(w) * h * 6;  // 1.8 Mbit/s at 640 × 480
    s.maxKeyFrameInterval = 30;
    s.profileLevel = kVideoProfileLevelH264HighAutoLevel;
    return s;
}

void CaptureVideoDataOutput::takeFrame(const std::shared_ptr<const gfx::PixelBuffer>& sensor,
                                       double time) {
    std::weak_ptr<CaptureOutputSampleBufferDelegate> delegate;
    auto queue = delegateQueue(&delegate);
    if (!queue) return;
    // The block holds the output, so the output outlives a queued frame even if the session lets
    // go of it.
    auto self = std::static_pointer_cast<CaptureVideoDataOutput>(shared_from_this());
    // waiting_ counts frames queued but not yet taken up by the block. It drops before the
    // delegate is called, so a frame is dropped only while an earlier one still waits in the
    // queue. Dropped frames do not change the count.
    const bool drop = discardLate_ && waiting_ > 0;
    if (!drop) ++waiting_;
    queue->async([self, delegate, sensor, time, drop] {
        const SampleBuffer buffer = SampleBuffer::video(
            drop ? sensor : oriented(sensor, *self->connection_), captureTime(time));
        if (!drop) --self->waiting_;
        // If the delegate is gone, the buffer is discarded. The count was already lowered, so
        // later frames still queue.
        auto d = delegate.lock();
        if (!d) return;
        if (drop)
            d->captureOutputDidDrop(*self, buffer, *self->connection_);
        else
            d->captureOutput(*self, buffer, *self->connection_);
    });
}

std::shared_ptr<CaptureAudioDataOutput> CaptureAudioDataOutput::create() {
    return std::make_shared<CaptureAudioDataOutput>();
}

AudioSettings CaptureAudioDataOutput::recommendedAudioSettingsForAssetWriter(ExportFileType) const {
    AudioSettings s;
    s.format = AudioFormatId::Aac;
    s.sampleRate = 44100;
    s.channels = 1;
    s.bitRate = 64000;
    return s;
}

void CaptureAudioDataOutput::takeSound(const std::shared_ptr<const std::vector<float>>& samples,
                                       int rate, int channels, double time) {
    std::weak_ptr<CaptureOutputSampleBufferDelegate> delegate;
    auto queue = delegateQueue(&delegate);
    if (!queue) return;
    auto self = std::static_pointer_cast<CaptureAudioDataOutput>(shared_from_this());
    // Sound is never dropped; every buffer is queued in order.
    queue->async([self, delegate, samples, rate, channels, time] {
        if (auto d = delegate.lock())
            d->captureOutput(*self, SampleBuffer::audio(samples, rate, channels, captureTime(time)),
                             *self->connection_);
    });
}

std::shared_ptr<CaptureStillImageOutput> CaptureStillImageOutput::create() {
    return std::make_shared<CaptureStillImageOutput>();
}

void CaptureStillImageOutput::captureStillImageAsynchronously(
    const std::shared_ptr<CaptureConnection>& connection, Completion completion) {
    (void)connection;  // the output's own; its settings are read when the frame comes
    std::lock_guard lock(mutex_);
    // Even the failure arrives later on the main queue, never inside this call.
    if (!running_) {
        foundation::DispatchQueue::main().async([completion = std::move(completion)] {
            completion(std::nullopt,
                       mediaError(kMediaErrorInvalidState, "The capture session is not running"));
        });
        return;
    }
    // Every request made before the next frame is answered with that same frame.
    waiting_.push_back(std::move(completion));
}

void CaptureStillImageOutput::takeFrame(const std::shared_ptr<const gfx::PixelBuffer>& sensor,
                                        double time) {
    std::vector<Completion> waiting;
    std::string camera;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock takes every waiting request. Requests that arrive after this
        // wait for a later frame.
        waiting.swap(waiting_);
        camera = cameraName_;
    }
    if (waiting.empty()) return;
    // The orientation is read on the camera thread now, so changes to the connection made after
    // this point do not affect this photo.
    const auto orientation = imageOrientation(*connection_);
    foundation::DispatchQueue::global().async([sensor, time, camera, orientation,
                                               waiting = std::move(waiting)] {
        std::optional<StillImage> still;
        std::optional<foundation::Error> error;
        // The pixels stay in the sensor's layout, so the dimensions in the EXIF values are the
        // sensor's, not the turned ones.
        auto image = gfx::Image::fromPixels(*sensor, 1, orientation);
        auto jpeg = image ? image->jpegData(kStillQuality / 100.0) : std::nullopt;
        if (jpeg) {
            still = StillImage{std::move(*jpeg),
                               {{"PixelXDimension", std::to_string(sensor->width)},
                                {"PixelYDimension", std::to_string(sensor->height)},
                                {"DateTimeOriginal", exifDate(time)},
                                {"LensModel", camera}}};
        } else {
            error = mediaError(kMediaErrorEncode, "The photo could not be encoded");
        }
        for (const auto& done : waiting)
            foundation::DispatchQueue::main().async([done, still, error] { done(still, error); });
    });
}

void CaptureStillImageOutput::sessionStopped() {
    std::vector<Completion> waiting;
    {
        std::lock_guard lock(mutex_);
        // Later requests fail at once until running_ is set again.
        running_ = false;
        waiting.swap(waiting_);
    }
    for (auto& done : waiting)
        foundation::DispatchQueue::main().async([done] {
            // Requests still waiting when the session stops are completed with a cancellation
            // error.
            done(std::nullopt, mediaError(kMediaErrorCancelled, "The capture session stopped"));
        });
}

}  // namespace av
