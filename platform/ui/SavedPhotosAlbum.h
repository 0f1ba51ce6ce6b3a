#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace ui {

// "Save to album": the saved-photos album of the photo library
// (av::AssetsLibrary), Library/Photos of the app's home unless the setting
// "pictures_dir" names another folder. Saving writes a new file there,
// atomically, off the main thread; the completion runs on the main queue with
// the error, if any.
class SavedPhotosAlbum {
  public:
    static std::filesystem::path directory();
    // A new JPEG of the picture.
    static void writeImage(const gfx::ImagePtr& image,
                           std::function<void(std::optional<foundation::Error>)> completion);
    // A copy of a video file that has a video track.
    static void writeVideo(const std::string& path,
                           std::function<void(std::optional<foundation::Error>)> completion);
};

}  // namespace ui
