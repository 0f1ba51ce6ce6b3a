#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class AlertView;
}

// Device capability and permission questions asked before recording voice,
// opening the camera or the photo library, or relying on push alerts.
//
// The cameras are the capture layer's, so every screen that records or takes
// a picture sees the same cameras as the recording itself (none on a desktop
// unless the setting "camera_input" names one or a V4L2 device exists). The
// photo library comes from the setting "device_photo_library" (Library/Photos
// of the home, on by default); recording asks the audio session; push alerts
// ask the push client.
class ZVPermissionTool {
  public:
    // The image picker's source types, as the platform numbers them.
    enum SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    static constexpr const char* kMediaTypeImage = "public.image";
    static constexpr const char* kMediaTypeMovie = "public.movie";

    // The microphone permission as known when this returns: NO only once the
    // user has refused; YES while unanswered (the prompt is asked for) or
    // granted.
    static bool canRecord();
    static bool isCameraAvailable();
    static bool isRearCameraAvailable();
    static bool isFrontCameraAvailable();
    static bool doesCameraSupportTakingPhotos();
    static bool isPhotoLibraryAvailable();
    static bool canUserPickVideosFromPhotoLibrary();
    static bool canUserPickPhotosFromPhotoLibrary();
    // NO for an empty media type, without asking the source.
    static bool cameraSupportsMedia(const std::string& mediaType, SourceType sourceType);
    static bool isPushNotificationOpen();

    // The media types a source offers (none when it is unavailable).
    static std::vector<std::string> availableMediaTypes(SourceType sourceType);
    static bool isSourceTypeAvailable(SourceType sourceType);

    // The alert of the recording screens when canRecord answers NO.
    static constexpr const char* kMicrophoneAlertMessage =
        "应用需要访问您的麦克风。\n请启用麦克风-设置/隐私/麦克风";
    static constexpr const char* kMicrophoneAlertButton = "好";

    // The word of every screen that would use a camera the device lacks.
    static constexpr const char* kNoCameraAlertTitle = "错误";
    static constexpr const char* kNoCameraAlertMessage = "这台设备没有相机";
    // Shown at once; handed back so a screen can take it away with itself.
    static std::shared_ptr<ui::AlertView> showNoCameraAlert();
};
