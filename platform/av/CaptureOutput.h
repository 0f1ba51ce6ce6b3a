#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/av/AudioFormat.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/ExportSession.h"
#include "platform/av/SampleBuffer.h"
#include "platform/av/VideoSettings.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

class CaptureOutput;
class CaptureSession;

// How a connection turns the camera's landscape pictures; the values are the
// platform's.
enum class CaptureVideoOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,  // the sensor's own way up
    LandscapeLeft = 4,
};
// The clockwise quarter turns from the sensor's picture to the orientation.
int clockwiseDegrees(CaptureVideoOrientation orientation);

// The link between a session's input and one output. Any thread.
class CaptureConnection {
  public:
    explicit CaptureConnection(MediaType type) : type_(type) {}
    MediaType mediaType() const { return type_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isVideoOrientationSupported() const { return type_ == MediaType::Video; }
    CaptureVideoOrientation videoOrientation() const { return orientation_; }
    void setVideoOrientation(CaptureVideoOrientation o) { orientation_ = o; }
    bool isVideoMirroringSupported() const { return type_ == MediaType::Video; }
    bool isVideoMirrored() const { return mirrored_; }
    void setVideoMirrored(bool on) { mirrored_ = on; }

  private:
    const MediaType type_;
    std::atomic<bool> enabled_{true};
    std::atomic<CaptureVideoOrientation> orientation_{CaptureVideoOrientation::LandscapeRight};
    std::atomic<bool> mirrored_{false};
};

// Receives the buffers of a video or audio data output on the output's queue.
class CaptureOutputSampleBufferDelegate {
  public:
    virtual ~CaptureOutputSampleBufferDelegate() = default;
    virtual void captureOutput(CaptureOutput& output, const SampleBuffer& buffer,
                               CaptureConnection& connection) = 0;
    // A video frame dropped because the previous one was still being handled.
    virtual void captureOutputDidDrop(CaptureOutput& output, const SampleBuffer& buffer,
                                      CaptureConnection& connection) {
        (void)output, (void)buffer, (void)connection;
    }
};

// Where a session's pictures and sound go. One connection per output.
class CaptureOutput : public std::enable_shared_from_this<CaptureOutput> {
  public:
    virtual ~CaptureOutput() = default;
    const std::shared_ptr<CaptureConnection>& connection() const { return connection_; }
    // None when the output takes no such media.
    std::shared_ptr<CaptureConnection> connectionWithMediaType(MediaType type) const {
        return connection_->mediaType() == type ? connection_ : nullptr;
    }

  protected:
    explicit CaptureOutput(MediaType type)
        : connection_(std::make_shared<CaptureConnection>(type)) {}
    friend class CaptureSession;
    // From the session, on its camera's or microphone's thread.
    virtual void takeFrame(const std::shared_ptr<const gfx::PixelBuffer>& sensor, double time) {
        (void)sensor, (void)time;
    }
    virtual void takeSound(const std::shared_ptr<const std::vector<float>>& samples, int rate,
                           int channels, double time) {
        (void)samples, (void)rate, (void)channels, (void)time;
    }
    virtual void sessionStopped() {}

    std::shared_ptr<CaptureConnection> connection_;
};

// An output that hands buffers to a delegate on a serial queue.
class CaptureDataOutput : public CaptureOutput {
  public:
    void setSampleBufferDelegate(std::weak_ptr<CaptureOutputSampleBufferDelegate> delegate,
                                 std::shared_ptr<foundation::DispatchQueue> queue);

  protected:
    using CaptureOutput::CaptureOutput;
    // None while no queue is set.
    std::shared_ptr<foundation::DispatchQueue> delegateQueue(
        std::weak_ptr<CaptureOutputSampleBufferDelegate>* delegate);

  private:
    std::mutex mutex_;
    std::weak_ptr<CaptureOutputSampleBufferDelegate> delegate_;
    std::shared_ptr<foundation::DispatchQueue> queue_;
};

// Delivers frames as 32-bit BGRA pixels (the drawing surfaces' layout),
// turned and mirrored as its connection says, to a delegate on a serial
// queue. Dropping late frames (the default) skips a frame while the delegate
// still has one to handle; switched off, every frame queues.
class CaptureVideoDataOutput : public CaptureDataOutput {
  public:
    static std::shared_ptr<CaptureVideoDataOutput> create();
    CaptureVideoDataOutput() : CaptureDataOutput(MediaType::Video) {}
    bool alwaysDiscardsLateVideoFrames() const { return discardLate_; }
    void setAlwaysDiscardsLateVideoFrames(bool on) { discardLate_ = on; }
    // H.264 at the connection's (turned) frame size for the session's preset.
    VideoSettings recommendedVideoSettingsForAssetWriter(ExportFileType type) const;

  protected:
    void takeFrame(const std::shared_ptr<const gfx::PixelBuffer>& sensor, double time) override;

  private:
    friend class CaptureSession;
    std::atomic<bool> discardLate_{true};
    std::atomic<int> waiting_{0};
    std::atomic<int> sensorWidth_{0}, sensorHeight_{0};
};

// Delivers the microphone's sound as float PCM buffers to a delegate on a
// serial queue.
class CaptureAudioDataOutput : public CaptureDataOutput {
  public:
    static std::shared_ptr<CaptureAudioDataOutput> create();
    CaptureAudioDataOutput() : CaptureDataOutput(MediaType::Audio) {}
    // AAC at the microphone's rate and channels.
    AudioSettings recommendedAudioSettingsForAssetWriter(ExportFileType type) const;

  protected:
    void takeSound(const std::shared_ptr<const std::vector<float>>& samples, int rate, int channels,
                   double time) override;

  private:
    std::mutex mutex_;
    std::weak_ptr<CaptureOutputSampleBufferDelegate> delegate_;
    std::shared_ptr<foundation::DispatchQueue> queue_;
};

// A captured photo: JPEG of the camera's frame (its way up as the JPEG's
// orientation tag) and the EXIF values that came with it.
struct StillImage {
    std::vector<std::uint8_t> jpegData;
    ExifDictionary exif;
};

// Takes the next frame of a running session as a JPEG.
class CaptureStillImageOutput : public CaptureOutput {
  public:
    using Completion = std::function<void(std::optional<StillImage> image,
                                          std::optional<foundation::Error> error)>;
    static std::shared_ptr<CaptureStillImageOutput> create();
    CaptureStillImageOutput() : CaptureOutput(MediaType::Video) {}

    // The completion runs on the main queue; the error says when the output
    // has no running session.
    void captureStillImageAsynchronously(const std::shared_ptr<CaptureConnection>& connection,
                                         Completion completion);

  protected:
    void takeFrame(const std::shared_ptr<const gfx::PixelBuffer>& sensor, double time) override;
    void sessionStopped() override;

  private:
    friend class CaptureSession;
    std::mutex mutex_;
    std::vector<Completion> waiting_;
    std::string cameraName_;
    bool running_ = false;
};

}  // namespace av
