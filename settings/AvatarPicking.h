#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageCropperViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

// The picture steps the profile screens share: a still-image picker, the
// square cropper over a picked picture, and the JPEG of a cropped one.
namespace avatarpicking {

// Presents a picker of still images from the source (the front camera when
// there is one), animated. The caller has checked the source is available.
void presentPicker(ui::ViewController& presenter, ui::ImagePickerController::SourceType source,
                   std::weak_ptr<ui::ImagePickerControllerDelegate> delegate);

// Dismisses the picker, then shows the picked picture, scaled down, in the
// cropper with the square frame (0, 100, W, W) and a zoom of at most 3.
void cropPicked(ui::ImagePickerController& picker, const gfx::ImagePtr& original,
                std::weak_ptr<ui::ViewController> presenter,
                std::weak_ptr<ui::ImageCropperDelegate> delegate);

// JPEG at quality 1.0 encoded on the global queue; done runs on the main
// queue with the bytes, not at all when the image cannot be encoded.
void encodeJpeg(const gfx::ImagePtr& image, std::function<void(std::string)> done);

}  // namespace avatarpicking
