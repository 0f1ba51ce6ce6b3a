#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

namespace av {

namespace detail {
class CameraSource;
}

enum class CaptureDevicePosition { Unspecified = 0, Back = 1, Front = 2 };
enum class CaptureTorchMode { Off = 0, On = 1, Auto = 2 };
enum class CaptureFlashMode { Off = 0, On = 1, Auto = 2 };
enum class CaptureFocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// A camera or the microphone. Which cameras exist follows the setting
// "camera_input" (ZORVEL_CAMERA_INPUT): empty, the V4L2 devices that give
// frames (the first is the front camera, the second the back); "pattern", a
// front and a back camera drawing a moving test picture; a video file path, a
// front and a back camera playing it. The microphone is chosen as the audio
// recorder chooses its input. One object per device while anybody holds it.
//
// Settings need lockForConfiguration() first; asking for what a device lacks
// fails with an error saying it is not available. Only the generated back
// camera has a torch, only the generated cameras a focus point; no camera
// has a flash. Any thread.
class CaptureDevice {
  public:
    static std::vector<std::shared_ptr<CaptureDevice>> devices(MediaType type);
    // The first device of the type at that position; none when there is none.
    static std::shared_ptr<CaptureDevice> device(MediaType type, CaptureDevicePosition position);
    // The back camera (else the first camera); the microphone.
    static std::shared_ptr<CaptureDevice> defaultDevice(MediaType type);
    // Whether a camera is at that position, without making its picture source.
    static bool hasCamera(CaptureDevicePosition position);

    // Cameras answer from the setting "camera_permission" ("denied" refuses),
    // the microphone from the audio session's record permission.
    static AuthorizationStatus authorizationStatus(MediaType type);
    // The answer comes on the main queue, on a later turn.
    static void requestAccess(MediaType type, std::function<void(bool granted)> completion);

    const std::string& uniqueID() const { return id_; }
    const std::string& localizedName() const { return name_; }
    MediaType mediaType() const { return type_; }
    CaptureDevicePosition position() const { return position_; }

    bool lockForConfiguration(foundation::Error* error = nullptr);
    void unlockForConfiguration();

    bool hasTorch() const;
    bool isTorchAvailable() const { return hasTorch(); }
    bool isTorchModeSupported(CaptureTorchMode mode) const;
    CaptureTorchMode torchMode() const { return torch_; }
    bool setTorchMode(CaptureTorchMode mode, foundation::Error* error = nullptr);

    bool hasFlash() const { return false; }
    bool isFlashAvailable() const { return false; }
    bool isFlashModeSupported(CaptureFlashMode mode) const { return mode == CaptureFlashMode::Off; }
    CaptureFlashMode flashMode() const { return CaptureFlashMode::Off; }
    bool setFlashMode(CaptureFlashMode mode, foundation::Error* error = nullptr);

    bool isFocusPointOfInterestSupported() const;
    bool isFocusModeSupported(CaptureFocusMode mode) const;
    CaptureFocusMode focusMode() const { return focus_; }
    bool setFocusMode(CaptureFocusMode mode, foundation::Error* error = nullptr);
    // Fractions of the sensor's (landscape) picture, (0, 0) its top left.
    gfx::Point focusPointOfInterest() const;
    bool setFocusPointOfInterest(gfx::Point point, foundation::Error* error = nullptr);

    // The size of the frames (the clean aperture) at the preset of the
    // session that uses the camera, "high" before any; zero for the microphone.
    gfx::Size activeFormatSize() const;

    // The picture source behind a camera (none for the microphone); the session's.
    const std::shared_ptr<detail::CameraSource>& source() const { return source_; }
    // The largest frame size the using session's preset asks for.
    void setPresetSize(gfx::Size max);

    CaptureDevice(std::string id, std::string name, MediaType type, CaptureDevicePosition position,
                  std::shared_ptr<detail::CameraSource> source, bool generated);

  private:
    bool checkLocked(foundation::Error* error) const;

    const std::string id_, name_;
    const MediaType type_;
    const CaptureDevicePosition position_;
    const std::shared_ptr<detail::CameraSource> source_;
    const bool generated_;
    std::atomic<int> locks_{0};
    std::atomic<CaptureTorchMode> torch_{CaptureTorchMode::Off};
    std::atomic<CaptureFocusMode> focus_{CaptureFocusMode::Locked};
    mutable std::mutex mutex_;
    gfx::Point focusPoint_{0.5, 0.5};
    gfx::Size presetSize_{1280, 720};
};

}  // namespace av
