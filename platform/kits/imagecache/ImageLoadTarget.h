#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/kits/imagecache/ImageManager.h"

namespace kits {

// One place that shows an image, such as an image view: a new load cancels the
// one before (a reused table cell), shows the placeholder at once and puts the
// loaded image in before the completion runs. A failed load leaves the
// placeholder. Main thread only; destroying the target cancels its load.
class ImageLoadTarget {
  public:
    using SetImage = std::function<void(gfx::ImagePtr image)>;

    explicit ImageLoadTarget(SetImage setImage,
                             ImageManager& manager = ImageManager::sharedManager());
    ~ImageLoadTarget();
    ImageLoadTarget(const ImageLoadTarget&) = delete;
    ImageLoadTarget& operator=(const ImageLoadTarget&) = delete;

    void setImage(const std::string& url, gfx::ImagePtr placeholder, unsigned options,
                  ImageManager::Progress progress, ImageManager::Completion completion);
    void cancelCurrentLoad();

  private:
    SetImage setImage_;
    ImageManager& manager_;
    std::shared_ptr<ImageLoadOperation> current_;
};

}  // namespace kits
