#pragma once

#include <memory>

#include "platform/ui/ImagePickerController.h"

// The system picker for one still image from the camera (the front one where
// there is one) or from the photo library; none when the device or the
// user's permission does not offer that source.
std::shared_ptr<ui::ImagePickerController> makeStillImagePicker(
    ui::ImagePickerController::SourceType source,
    std::weak_ptr<ui::ImagePickerControllerDelegate> delegate);
