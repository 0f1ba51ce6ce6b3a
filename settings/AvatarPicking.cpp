/*
 * Three free functions carry a profile picture from picking through cropping to JPEG bytes.
 * presentPicker shows a still-image picker whose delegate receives the pick. cropPicked dismisses
 * that picker and only then presents the cropper. encodeJpeg encodes the cropped image off the
 * main queue. Screens and delegates are held weakly, so a screen that goes away mid-flow simply
 * ends it.
 */
#include "settings/AvatarPicking.h"

#include "platform/foundation/DispatchQueue.h"
#include "ui/ImageTool.h"
#include "ui/ZVPermissionTool.h"

namespace avatarpicking {

namespace {
constexpr double kMaxZoom = 3;
}

void presentPicker(ui::ViewController& presenter, ui::ImagePickerController::SourceType source,
                   std::weak_ptr<ui::ImagePickerControllerDelegate> delegate) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(source);
    if (source == ui::ImagePickerController::SourceType::Camera &&
        ZVPermissionTool::isFrontCameraAvailable())
        picker->setCameraDevice(ui::ImagePickerController::CameraDevice::Front);
    picker->setMediaTypes({ZVPermissionTool::kMediaTypeImage});
    picker->setDelegate(std::move(delegate));
    presenter.presentViewController(picker, true);
}

void cropPicked(ui::ImagePickerController& picker, const gfx::ImagePtr& original,
                std::weak_ptr<ui::ViewController> presenter,
                std::weak_ptr<ui::ImageCropperDelegate> delegate) {
    // The cropper is built and presented only after the picker's dismissal completes. A presenter
    // freed by then, or a null picture, ends the flow with no cropper.
    picker.dismissViewController(true, [presenter, delegate, original] {
        auto screen = presenter.lock();
        if (!screen || !original) return;
        // The crop frame is a square as wide as the presenter's view, starting 100 points down: a
        // 375-wide view gives (0, 100, 375, 375).
        const double side = screen->view()->bounds().width();
        auto cropper = std::make_shared<ui::ImageCropperViewController>(
            ImageTool::imageByScalingToMaxSize(original), gfx::Rect{0, 100, side, side}, kMaxZoom);
        cropper->setDelegate(delegate);
        screen->presentViewController(cropper, true);
    });
}

void encodeJpeg(const gfx::ImagePtr& image, std::function<void(std::string)> done) {
    if (!image) return;
    foundation::DispatchQueue::global().async([image, done = std::move(done)] {
        auto jpeg = image->jpegData(1.0);
        if (!jpeg) return;
        std::string data(jpeg->begin(), jpeg->end());
        // The bytes are moved into the main-queue task so done runs on main with its own copy.
        foundation::DispatchQueue::main().async([data = std::move(data), done] { done(data); });
    });
}

}  // namespace avatarpicking
