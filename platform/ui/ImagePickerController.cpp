#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <cctype>

#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

bool isPicture(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

constexpr double kBarHeight = 64;
constexpr int kColumns = 4;
constexpr double kGap = 2;

}  // namespace

ImagePickerController::ImagePickerController() {
    setTitle("照片");
}

std::filesystem::path ImagePickerController::photoLibraryDirectory() {
    return av::AssetsLibrary::directory();
}

std::vector<std::filesystem::path> ImagePickerController::libraryPictures() {
    std::vector<std::filesystem::path> out;
    const auto dir = photoLibraryDirectory();
    for (const auto& name : foundation::FileManager::contentsOfDirectory(dir))
        if (isPicture(name)) out.push_back(dir / name);
    std::sort(out.begin(), out.end());
    return out;
}

void ImagePickerController::viewDidLoad() {
    auto& root = view();
    root->setBackgroundColor(gfx::Color::whiteColor());
    const double width = root->bounds().width();

    auto title = std::make_shared<Label>(gfx::Rect{0, 20, width, 44});
    title->setText(source_ == SourceType::Camera ? "拍照" : "照片");
    title->setFont(gfx::Font::boldSystemFont(17));
    title->setTextAlignment(gfx::TextAlignment::Center);
    root->addSubview(title);

    auto cancelButton = std::make_shared<Button>(gfx::Rect{width - 64, 20, 56, 44});
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(gfx::Color::rgba(0, 0.48, 1));
    std::weak_ptr<ViewController> weak = weak_from_this();
    cancelButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                self->cancel();
        },
        ControlEvents::TouchUpInside);
    root->addSubview(cancelButton);

    auto grid = std::make_shared<ScrollView>(
        gfx::Rect{0, kBarHeight, width, root->bounds().height() - kBarHeight});
    root->addSubview(grid);
    if (source_ == SourceType::Camera) return;
    const double side = (width - kGap * (kColumns + 1)) / kColumns;
    int index = 0;
    for (const auto& path : libraryPictures()) {
        auto image = gfx::Image::fromFile(path.string());
        if (!image) continue;
        const int row = index / kColumns, column = index % kColumns;
        auto cell = std::make_shared<Button>(
            gfx::Rect{kGap + column * (side + kGap), kGap + row * (side + kGap), side, side});
        cell->setImage(image);
        cell->imageView()->setContentMode(ContentMode::ScaleAspectFill);
        cell->setClipsToBounds(true);
        cell->setAccessibilityLabel(path.filename().string());
        cell->addTarget(
            [weak, image](Control&) {
                if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                    self->pick(image);
            },
            ControlEvents::TouchUpInside);
        grid->addSubview(cell);
        ++index;
    }
    const int rows = (index + kColumns - 1) / kColumns;
    grid->setContentSize({width, kGap + rows * (side + kGap)});
}

void ImagePickerController::pick(const gfx::ImagePtr& image) {
    if (!image) return;
    PickedMediaInfo info{"public.image", image, nullptr};
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace ui
