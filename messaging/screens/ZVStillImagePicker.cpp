/*
 * Checks that the requested source can be used before building anything, so the caller gets null
 * instead of a picker that cannot open. The camera needs both a camera and support for taking
 * photos; the library needs only to be available.
 */
#include "messaging/screens/ZVStillImagePicker.h"

#include "ui/ZVPermissionTool.h"

std::shared_ptr<ui::ImagePickerController> makeStillImagePicker(
    ui::ImagePickerController::SourceType source,
    std::weak_ptr<ui::ImagePickerControllerDelegate> delegate) {
    const bool camera = source == ui::ImagePickerController::SourceType::Camera;
    const bool available = camera ? ZVPermissionTool::isCameraAvailable() &&
                                        ZVPermissionTool::doesCameraSupportTakingPhotos()
                                  : ZVPermissionTool::isPhotoLibraryAvailable();
    if (!available) return nullptr;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(source);
    // Without a front camera, the picker keeps the device's default camera.
    if (camera && ZVPermissionTool::isFrontCameraAvailable())
        picker->setCameraDevice(ui::ImagePickerController::CameraDevice::Front);
    picker->setMediaTypes({ZVPermissionTool::kMediaTypeImage});
    picker->setDelegate(std::move(delegate));
    return picker;
}
