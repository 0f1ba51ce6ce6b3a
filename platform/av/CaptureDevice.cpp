/*
 * Lists the cameras chosen by the "camera_input" setting and the single microphone. It hands out
 * one shared CaptureDevice per device id through a map of weak references, so a device's settings
 * last as long as anyone holds it. Each call to devices rebuilds the descriptions, but a picture
 * source is made only when a new device object is created. Camera and microphone permission
 * questions are answered from the "camera_permission" setting and from AudioSession. Torch, focus
 * and preset size are kept per device, and the torch, flash and focus setters need a held
 * configuration lock.
 */
#include "platform/av/CaptureDevice.h"

#include <map>

#include "platform/av/AudioSession.h"
#include "platform/av/MediaError.h"
#include "platform/av/detail/CameraSource.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"

namespace av {

namespace {

// generated is true only for the test-pattern cameras and unlocks the torch and focus features.
// make builds the picture source and is left empty for the microphone.
struct Description {
    std::string id, name;
    CaptureDevicePosition position;
    bool generated;
    std::function<std::unique_ptr<detail::CameraSource>()> make;
};

std::vector<Description> cameraDescriptions() {
    const std::string input = foundation::Settings::shared().string("camera_input", "");
    std::vector<Description> out;
    if (input == "pattern") {
        // Back is pushed before front, so with the "pattern" setting devices lists the back camera
        // first.
        for (bool front : {false, true})
            out.push_back({front ? "pattern:front" : "pattern:back",
                           front ? "Front test picture" : "Back test picture",
                           front ? CaptureDevicePosition::Front : CaptureDevicePosition::Back, true,
                           [front] { return detail::makePatternCamera(front); }});
    } else if (!input.empty()) {
        // The path is part of the id, so switching to another file gives new device objects rather
        // than reusing those of the old file.
        for (bool front : {false, true})
            out.push_back({(front ? "file:front:" : "file:back:") + input,
                           front ? "Front camera from a file" : "Back camera from a file",
                           front ? CaptureDevicePosition::Front : CaptureDevicePosition::Back,
                           false, [input, front] { return detail::makeFileCamera(input, front); }});
    } else {
        // Position follows the order of the nodes. With three nodes the first is Front, the second
        // Back and the third Unspecified. With a single node there is no Back camera.
        const auto nodes = detail::workingDeviceNodes();
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto position = i == 0   ? CaptureDevicePosition::Front
                                  : i == 1 ? CaptureDevicePosition::Back
                                           : CaptureDevicePosition::Unspecified;
            const std::string node = nodes[i];
            // The id is the node itself, so a node keeps its device object while it is held even
            // if its index, and so its position, changes.
            out.push_back({node, "Camera " + node, position, false,
                           [node] { return detail::makeDeviceCamera(node); }});
        }
    }
    return out;
}

// One object per device while anybody holds it, so its settings stay put.
std::shared_ptr<CaptureDevice> registered(const Description& d, MediaType type) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<CaptureDevice>> known;
    std::lock_guard lock(mutex);
    // operator[] inserts an empty weak reference for a new id. An expired entry locks to null, so
    // the code falls through and replaces it.
    if (auto existing = known[d.id].lock()) return existing;
    std::shared_ptr<detail::CameraSource> source;
    // Without a make function, as for the microphone, the device has no source.
    if (d.make) source = d.make();
    auto device = std::make_shared<CaptureDevice>(d.id, d.name, type, d.position, std::move(source),
                                                  d.generated);
    // The map holds only a weak reference. Once the last holder lets go the device dies, and the
    // next lookup creates a fresh one with default settings and a new source.
    known[d.id] = device;
    return device;
}

foundation::Error notAvailable(const std::string& what) {
    return mediaError(kMediaErrorUnsupported, what + " is not available on this device");
}

bool cameraRefused() {
    return foundation::Settings::shared().string("camera_permission", "") == "denied";
}

}  // namespace

CaptureDevice::CaptureDevice(std::string id, std::string name, MediaType type,
                             CaptureDevicePosition position,
                             std::shared_ptr<detail::CameraSource> source, bool generated)
    : id_(std::move(id)),
      name_(std::move(name)),
      type_(type),
      position_(position),
      source_(std::move(source)),
      generated_(generated) {}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices(MediaType type) {
    std::vector<std::shared_ptr<CaptureDevice>> out;
    // Media types other than video and audio give an empty list.
    if (type == MediaType::Video) {
        for (const auto& d : cameraDescriptions()) out.push_back(registered(d, type));
    } else if (type == MediaType::Audio) {
        out.push_back(registered(
            {"microphone", "Microphone", CaptureDevicePosition::Unspecified, false, nullptr},
            type));
    }
    return out;
}

std::shared_ptr<CaptureDevice> CaptureDevice::device(MediaType type,
                                                     CaptureDevicePosition position) {
    // Goes through devices, so it may create the picture sources of every camera. hasCamera avoids
    // that.
    for (auto& d : devices(type))
        if (d->position() == position) return d;
    return nullptr;
}

bool CaptureDevice::hasCamera(CaptureDevicePosition position) {
    for (const auto& d : cameraDescriptions())
        if (d.position == position) return true;
    return false;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(MediaType type) {
    auto all = devices(type);
    for (auto& d : all)
        if (d->position() == CaptureDevicePosition::Back) return d;
    return all.empty() ? nullptr : all.front();
}

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType type) {
    if (type == MediaType::Audio) {
        // The microphone reflects the session's permission, which stays NotDetermined until
        // requested. Cameras never report NotDetermined.
        switch (AudioSession::shared().recordPermission()) {
            case AudioSession::RecordPermission::Granted:
                return AuthorizationStatus::Authorized;
            case AudioSession::RecordPermission::Denied:
                return AuthorizationStatus::Denied;
            case AudioSession::RecordPermission::Undetermined:
                return AuthorizationStatus::NotDetermined;
        }
    }
    return cameraRefused() ? AuthorizationStatus::Denied : AuthorizationStatus::Authorized;
}

void CaptureDevice::requestAccess(MediaType type, std::function<void(bool)> completion) {
    if (type == MediaType::Audio) {
        AudioSession::shared().requestRecordPermission(std::move(completion));
        return;
    }
    // The answer is fixed now, so a change to the setting before the main queue runs does not
    // alter it.
    const bool granted = !cameraRefused();
    foundation::DispatchQueue::main().async(
        [granted, completion = std::move(completion)] { completion(granted); });
}

bool CaptureDevice::lockForConfiguration(foundation::Error*) {
    // Locks are counted. Nested locks each need their own unlock before settings are refused
    // again.
    ++locks_;
    return true;
}

void CaptureDevice::unlockForConfiguration() {
    // Extra unlocks are ignored, so the count never goes below zero.
    if (locks_ > 0) --locks_;
}

bool CaptureDevice::checkLocked(foundation::Error* error) const {
    if (locks_ > 0) return true;
    if (error)
        *error = mediaError(kMediaErrorInvalidState, "The device is not locked for configuration");
    return false;
}

bool CaptureDevice::hasTorch() const {
    return generated_ && position_ == CaptureDevicePosition::Back;
}

bool CaptureDevice::isTorchModeSupported(CaptureTorchMode mode) const {
    // Off is supported on every device, so setTorchMode(Off) passes the support check anywhere but
    // still needs the lock.
    return mode == CaptureTorchMode::Off || (hasTorch() && mode == CaptureTorchMode::On);
}

bool CaptureDevice::setTorchMode(CaptureTorchMode mode, foundation::Error* error) {
    // Support is checked before the lock, so an unsupported mode reports "not available" even on
    // an unlocked device.
    if (!isTorchModeSupported(mode)) {
        if (error) *error = notAvailable("The torch");
        return false;
    }
    if (!checkLocked(error)) return false;
    torch_ = mode;
    // The microphone has no source, so only the stored mode changes.
    if (source_) source_->setTorch(mode == CaptureTorchMode::On);
    return true;
}

bool CaptureDevice::setFlashMode(CaptureFlashMode mode, foundation::Error* error) {
    if (!isFlashModeSupported(mode)) {
        if (error) *error = notAvailable("The flash");
        return false;
    }
    // Only Off gets this far. Nothing is stored because flashMode always reports Off.
    return checkLocked(error);
}

bool CaptureDevice::isFocusPointOfInterestSupported() const {
    return generated_;
}

bool CaptureDevice::isFocusModeSupported(CaptureFocusMode mode) const {
    // Locked is accepted on every device; the automatic modes only on generated cameras.
    return mode == CaptureFocusMode::Locked || generated_;
}

bool CaptureDevice::setFocusMode(CaptureFocusMode mode, foundation::Error* error) {
    if (!isFocusModeSupported(mode)) {
        if (error) *error = notAvailable("That focus mode");
        return false;
    }
    if (!checkLocked(error)) return false;
    focus_ = mode;
    return true;
}

gfx::Point CaptureDevice::focusPointOfInterest() const {
    std::lock_guard lock(mutex_);
    return focusPoint_;
}

bool CaptureDevice::setFocusPointOfInterest(gfx::Point point, foundation::Error* error) {
    if (!isFocusPointOfInterestSupported()) {
        if (error) *error = notAvailable("A focus point");
        return false;
    }
    if (!checkLocked(error)) return false;
    // Out-of-range points are pinned to the frame, for example (1.3, -0.2) becomes (1, 0).
    point.x = std::clamp(point.x, 0.0, 1.0);
    point.y = std::clamp(point.y, 0.0, 1.0);
    {
        std::lock_guard lock(mutex_);
        // The point is a plain struct rather than an atomic, so reads and writes share the mutex.
        focusPoint_ = point;
    }
    // The source is told after the lock is released, with the clamped point.
    if (source_) source_->setFocusMark(point);
    return true;
}

gfx::Size CaptureDevice::activeFormatSize() const {
    // The microphone has no source and reports a zero size.
    if (!source_) return {};
    std::lock_guard lock(mutex_);
    // The source picks its frame size within the preset's limit. Before any session sets one, the
    // limit is 1280 × 720.
    return source_->frameSize(presetSize_);
}

void CaptureDevice::setPresetSize(gfx::Size max) {
    std::lock_guard lock(mutex_);
    presetSize_ = max;
}

}  // namespace av
