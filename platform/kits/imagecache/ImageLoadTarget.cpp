/*
 * Ties ImageManager loads to one display setter: setImage() cancels the earlier load, shows the
 * placeholder, then starts a load whose completion sets the image before the caller's completion
 * runs.
 */
#include "platform/kits/imagecache/ImageLoadTarget.h"

namespace kits {

ImageLoadTarget::ImageLoadTarget(SetImage setImage, ImageManager& manager)
    : setImage_(std::move(setImage)), manager_(manager) {}

ImageLoadTarget::~ImageLoadTarget() {
    cancelCurrentLoad();
}

void ImageLoadTarget::cancelCurrentLoad() {
    if (current_) current_->cancel();
    current_.reset();
}

void ImageLoadTarget::setImage(const std::string& url, gfx::ImagePtr placeholder, unsigned options,
                               ImageManager::Progress progress,
                               ImageManager::Completion completion) {
    cancelCurrentLoad();
    // Passed on even when null, replacing whatever the previous load showed.
    if (setImage_) setImage_(placeholder);
    current_ =
        manager_.loadImage(url, options, std::move(progress),
                           [set = setImage_, completion = std::move(completion)](
                               gfx::ImagePtr image, const std::optional<foundation::Error>& error,
                               ImageCacheType type, const std::string& loadedUrl) {
                               // A failed load yields a null image, so the placeholder stays; the
                               // lambda holds its own copy of the setter, not the target.
                               if (image && set) set(image);
                               if (completion) completion(image, error, type, loadedUrl);
                           });
}

}  // namespace kits
