#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

namespace ui {

// The saved-photos album: the user's pictures folder (setting "pictures_dir",
// else ~/Pictures). Saving writes a new JPEG there, atomically, off the main
// thread; the completion runs on the main queue with the error, if any.
class SavedPhotosAlbum {
  public:
    static std::filesystem::path directory();
    static void writeImage(const gfx::ImagePtr& image,
                           std::function<void(std::optional<foundation::Error>)> completion);
};

}  // namespace ui
