/*
 * Saves pictures and videos into the saved-photos album by handing them to av::AssetsLibrary, and
 * gives the caller only the error. A missing image fails at once, on the main queue, with code -1.
 * A present one is encoded as JPEG on the global queue before the library writes it. errorOnly
 * narrows the library's callback, which has a string and an error, to the caller's one-argument
 * completion.
 */
#include "platform/ui/SavedPhotosAlbum.h"

#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/DispatchQueue.h"

namespace ui {

namespace {

using Completion = std::function<void(std::optional<foundation::Error>)>;

// Drops the library's string argument and passes only the error on; an empty completion is
// skipped, so callers may pass none.
auto errorOnly(Completion completion) {
    return [completion = std::move(completion)](std::optional<std::string>, std::optional<foundation::Error> error) {
        if (completion) completion(error);
    };
}

}  // namespace

std::filesystem::path SavedPhotosAlbum::directory() {
    return av::AssetsLibrary::directory();
}

void SavedPhotosAlbum::writeImage(const gfx::ImagePtr& image, Completion completion) {
    if (!image) {
        foundation::DispatchQueue::main().async([completion] {
            if (completion) completion(foundation::Error("没有图片", -1));
        });
        return;
    }
    // Moved along, so only the main queue ever holds (and releases) the completion.
    foundation::DispatchQueue::global().async([image, completion = std::move(completion)]() mutable {
        // The JPEG quality is 0.9. An image that fails to encode hands an empty buffer to the
        // library.
        auto data = image->jpegData(0.9);
        av::AssetsLibrary::writeImageDataToSavedPhotosAlbum(
            data.value_or(std::vector<std::uint8_t>{}), ".jpg", errorOnly(std::move(completion)));
    });
}

void SavedPhotosAlbum::writeVideo(const std::string& path, Completion completion) {
    av::AssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(path, errorOnly(std::move(completion)));
}

}  // namespace ui
