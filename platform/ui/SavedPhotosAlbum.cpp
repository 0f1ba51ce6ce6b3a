#include "platform/ui/SavedPhotosAlbum.h"

#include <cstdlib>
#include <string_view>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UUID.h"

namespace ui {

std::filesystem::path SavedPhotosAlbum::directory() {
    if (auto dir = foundation::Settings::shared().string("pictures_dir"); dir && !dir->empty())
        return *dir;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "Pictures";
}

void SavedPhotosAlbum::writeImage(
    const gfx::ImagePtr& image, std::function<void(std::optional<foundation::Error>)> completion) {
    auto finish = [completion](std::optional<foundation::Error> error) {
        foundation::DispatchQueue::main().async([completion, error] {
            if (completion) completion(error);
        });
    };
    if (!image) {
        finish(foundation::Error("没有图片", -1));
        return;
    }
    foundation::DispatchQueue::global().async([image, finish] {
        const auto data = image->jpegData(0.9);
        const auto dir = directory();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const auto path = dir / ("Zorvel-" + foundation::UUID::create() + ".jpg");
        if (!data ||
            !foundation::FileManager::writeAtomically(
                path, std::string_view(reinterpret_cast<const char*>(data->data()), data->size())))
            finish(foundation::Error("保存图片失败", -1));
        else
            finish(std::nullopt);
    });
}

}  // namespace ui
