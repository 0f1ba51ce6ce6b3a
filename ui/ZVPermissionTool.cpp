/*
 * Answers each question from one platform service: the audio session, the capture device, the
 * Settings store or the push client. The library questions all go through isSourceTypeAvailable
 * and availableMediaTypes, so the device_photo_library setting decides all three of them.
 */
#include "ui/ZVPermissionTool.h"

#include <algorithm>

#include "platform/av/AudioSession.h"
#include "platform/av/CaptureDevice.h"
#include "platform/foundation/Settings.h"
#include "platform/kits/push/PushClient.h"
#include "platform/ui/AlertView.h"

namespace {

// Passes false as the fallback for a key that Settings does not hold.
bool setting(const char* key) {
    return foundation::Settings::shared().boolean(key, false);
}

}  // namespace

bool ZVPermissionTool::canRecord() {
    auto& session = av::AudioSession::shared();
    // The request shows the prompt the first time; its answer comes later,
    // so what is known now is the session's current permission.
    session.requestRecordPermission([](bool) {});
    return session.recordPermission() != av::AudioSession::RecordPermission::Denied;
}

bool ZVPermissionTool::isSourceTypeAvailable(SourceType sourceType) {
    switch (sourceType) {
        case Camera:
            // Either camera is enough.
            return isFrontCameraAvailable() || isRearCameraAvailable();
        case PhotoLibrary:
        // The saved photos album shares the photo library's setting.
        case SavedPhotosAlbum:
            return setting("device_photo_library");
    }
    // Reached only for a value outside the enum, which counts as unavailable.
    return false;
}

std::vector<std::string> ZVPermissionTool::availableMediaTypes(SourceType sourceType) {
    if (!isSourceTypeAvailable(sourceType)) return {};
    // Every available source offers both images and movies, so the camera also answers yes for
    // movies.
    return {kMediaTypeImage, kMediaTypeMovie};
}

bool ZVPermissionTool::isCameraAvailable() {
    return isSourceTypeAvailable(Camera);
}
bool ZVPermissionTool::isRearCameraAvailable() {
    return av::CaptureDevice::hasCamera(av::CaptureDevicePosition::Back);
}
bool ZVPermissionTool::isFrontCameraAvailable() {
    return av::CaptureDevice::hasCamera(av::CaptureDevicePosition::Front);
}
bool ZVPermissionTool::isPhotoLibraryAvailable() {
    return isSourceTypeAvailable(PhotoLibrary);
}

bool ZVPermissionTool::doesCameraSupportTakingPhotos() {
    return cameraSupportsMedia(kMediaTypeImage, Camera);
}
bool ZVPermissionTool::canUserPickVideosFromPhotoLibrary() {
    return cameraSupportsMedia(kMediaTypeMovie, PhotoLibrary);
}
bool ZVPermissionTool::canUserPickPhotosFromPhotoLibrary() {
    return cameraSupportsMedia(kMediaTypeImage, PhotoLibrary);
}

bool ZVPermissionTool::cameraSupportsMedia(const std::string& mediaType, SourceType sourceType) {
    if (mediaType.empty()) return false;
    const auto types = availableMediaTypes(sourceType);
    // True when the type matches one of the source's media types as an exact string.
    return std::find(types.begin(), types.end(), mediaType) != types.end();
}

bool ZVPermissionTool::isPushNotificationOpen() {
    // Only the alert bit of the enabled types counts; other enabled types alone answer false.
    return (kits::PushClient::shared().enabledTypes() & kits::PushAlert) != 0;
}

std::shared_ptr<ui::AlertView> ZVPermissionTool::showNoCameraAlert() {
    // The alert has no delegate and a single OK button, and it is shown before it is returned.
    auto alert = std::make_shared<ui::AlertView>(kNoCameraAlertTitle, kNoCameraAlertMessage,
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "OK");
    alert->show();
    return alert;
}
