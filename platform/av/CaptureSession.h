#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureOutput.h"
#include "platform/foundation/Error.h"

namespace av {

inline constexpr const char* kCaptureSessionPreset640x480 = "640x480";
inline constexpr const char* kCaptureSessionPresetHigh = "high";

// A camera or the microphone as a session's input.
class CaptureDeviceInput {
  public:
    // None, with the reason, when the device cannot be opened now or access
    // to the camera was refused.
    static std::shared_ptr<CaptureDeviceInput> create(std::shared_ptr<CaptureDevice> device,
                                                      foundation::Error* error = nullptr);
    const std::shared_ptr<CaptureDevice>& device() const { return device_; }
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device)
        : device_(std::move(device)) {}

  private:
    std::shared_ptr<CaptureDevice> device_;
};

// Runs one camera and the microphone into its outputs. Frames come in the
// sensor's landscape: 640 × 480 for "640x480"; for "high" 1280 × 720 from
// files and patterns, a device's largest size up to that. Changes between
// beginConfiguration() and commitConfiguration() take effect together at the
// commit; others at once, also while running. Any thread.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
  public:
    static std::shared_ptr<CaptureSession> create();
    ~CaptureSession();

    std::string sessionPreset() const;
    bool canSetSessionPreset(const std::string& preset) const;
    void setSessionPreset(const std::string& preset);
    // The largest frame the preset asks for.
    static gfx::Size presetSize(const std::string& preset);

    void beginConfiguration();
    void commitConfiguration();

    // One camera and one microphone at most.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;

    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    void addOutput(const std::shared_ptr<CaptureOutput>& output);
    void removeOutput(const std::shared_ptr<CaptureOutput>& output);
    std::vector<std::shared_ptr<CaptureOutput>> outputs() const;

    // Fails, saying no camera is available, without a camera input; and when
    // the camera cannot start.
    bool startRunning(foundation::Error* error = nullptr);
    void stopRunning();
    bool isRunning() const;

    // The newest frame of the camera as it came (for previews); none before
    // the first.
    std::shared_ptr<const gfx::PixelBuffer> latestFrame() const;
    // The camera input's device; none without one.
    std::shared_ptr<CaptureDevice> camera() const;

    CaptureSession();

  private:
    struct Feed;
    struct Sound;
    std::shared_ptr<CaptureDeviceInput> inputOf(MediaType type) const;
    void apply();
    bool restart(foundation::Error* error);
    void halt();

    mutable std::mutex mutex_;
    std::string preset_ = kCaptureSessionPresetHigh;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    int configuring_ = 0;
    bool running_ = false;
    std::shared_ptr<Feed> feed_;
    std::shared_ptr<Sound> sound_;
    std::shared_ptr<detail::CameraSource> source_;  // the running camera's
};

}  // namespace av
