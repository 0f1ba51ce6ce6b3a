/*
 * Shows the photo library as a four-column grid of tiles in a scroll view, below a title bar with
 * a cancel button. Library files come from photoLibraryDirectory, filtered by the av kind tests
 * and sorted by path. Pictures are decoded on the main thread while the grid is built, whereas
 * movie tiles start black and receive their first-frame stills from a background queue. Taps call
 * pick, pickMovie or cancel, which build the result and hand it to the delegate if it is still
 * alive. The camera source gets only the bar and an empty grid.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>

#include "platform/av/Asset.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/av/ImageGenerator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

// Directory entries are joined to the directory and sorted as full paths, so tiles appear in path
// order.
std::vector<std::filesystem::path> libraryFiles(bool (*kind)(const std::filesystem::path&)) {
    std::vector<std::filesystem::path> out;
    const auto dir = ImagePickerController::photoLibraryDirectory();
    for (const auto& name : foundation::FileManager::contentsOfDirectory(dir))
        if (kind(name)) out.push_back(dir / name);
    std::sort(out.begin(), out.end());
    return out;
}

// A tile's still: the first frame, no larger than a tile needs at scale 2.
gfx::ImagePtr movieStill(const std::filesystem::path& path) {
    auto asset = av::Asset::open(path.string());
    // A file that cannot be opened yields no still, and its tile stays black.
    if (!asset) return nullptr;
    av::ImageGenerator generator(std::move(asset));
    // The still is oriented by the track's preferred transform, so it matches how the movie plays.
    generator.setAppliesPreferredTrackTransform(true);
    generator.setMaximumSize({200, 200});
    return generator.copyImage(av::MediaTime::zero());
}

// The grid starts below the title row, which sits from y 20 to 64.
constexpr double kBarHeight = 64;
constexpr int kColumns = 4;
// Gap in points between tiles and between tiles and the grid's edges.
constexpr double kGap = 2;

}  // namespace

ImagePickerController::ImagePickerController() {
    setTitle("照片");
}

std::filesystem::path ImagePickerController::photoLibraryDirectory() {
    return av::AssetsLibrary::directory();
}

std::vector<std::filesystem::path> ImagePickerController::libraryPictures() {
    return libraryFiles(av::isPhotoFile);
}

std::vector<std::filesystem::path> ImagePickerController::libraryMovies() {
    return libraryFiles(av::isVideoFile);
}

bool ImagePickerController::offers(const char* mediaType) const {
    // The stored std::string values are compared by content with the C string.
    return std::find(mediaTypes_.begin(), mediaTypes_.end(), mediaType) != mediaTypes_.end();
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
    // Every tile and button handler captures only this weak pointer, so the grid does not keep the
    // picker alive.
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
    // The camera source stops here, before any tile or content size is set.
    if (source_ == SourceType::Camera) return;
    // Five gaps share the width with four tiles: a width of 320 gives (320 − 10) / 4 = 77.5 points
    // per side.
    const double side = (width - kGap * (kColumns + 1)) / kColumns;
    int index = 0;
    // Tiles fill rows left to right, and the shared index continues across pictures and movies.
    // For example, index 5 lands at row 1, column 1, at x = 2 + 79.5 = 81.5 and y = 81.5.
    auto place = [&](const std::filesystem::path& path) {
        const int row = index / kColumns, column = index % kColumns;
        auto cell = std::make_shared<Button>(
            gfx::Rect{kGap + column * (side + kGap), kGap + row * (side + kGap), side, side});
        // The picture or still covers the whole tile.
        cell->setContentHorizontalAlignment(ContentHorizontalAlignment::Fill);
        cell->setContentVerticalAlignment(ContentVerticalAlignment::Fill);
        cell->imageView()->setContentMode(ContentMode::ScaleAspectFill);
        cell->setClipsToBounds(true);
        cell->setAccessibilityLabel(path.filename().string());
        grid->addSubview(cell);
        ++index;
        return cell;
    };
    if (offers(kMediaTypeImage)) {
        for (const auto& path : libraryPictures()) {
            // Pictures are decoded synchronously here; a file that fails to decode gets no tile
            // and does not advance the index.
            auto image = gfx::Image::fromFile(path.string());
            if (!image) continue;
            auto cell = place(path);
            cell->setImage(image);
            cell->addTarget(
                [weak, image](Control&) {
                    if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                        self->pick(image);
                },
                ControlEvents::TouchUpInside);
        }
    }
    if (offers(kMediaTypeMovie)) {
        // Buttons are held weakly, so the background work never keeps a removed tile alive.
        std::vector<std::pair<std::filesystem::path, std::weak_ptr<Button>>> cells;
        for (const auto& path : libraryMovies()) {
            auto cell = place(path);
            cell->setBackgroundColor(gfx::Color::black());
            cell->addTarget(
                [weak, path](Control&) {
                    if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock()))
                        self->pickMovie(path);
                },
                ControlEvents::TouchUpInside);
            cells.emplace_back(path, cell);
        }
        showStills(std::move(cells));
    }
    // Row count is rounded up: 5 tiles give 2 rows and a content height of 2 + 2 × 79.5 = 161.
    const int rows = (index + kColumns - 1) / kColumns;
    grid->setContentSize({width, kGap + rows * (side + kGap)});
}

void ImagePickerController::showStills(
    std::vector<std::pair<std::filesystem::path, std::weak_ptr<Button>>> cells) {
    if (cells.empty()) return;
    // Decoding blocks: the stills are made on the global queue and set on the main one.
    foundation::DispatchQueue::global().async([cells = std::move(cells)] {
        for (const auto& [path, cell] : cells) {
            auto still = movieStill(path);
            if (!still) continue;
            // Each still is set on the main queue as soon as it is ready; a tile that has since
            // been released is skipped.
            foundation::DispatchQueue::main().async([cell, still] {
                if (auto button = cell.lock()) button->setImage(still);
            });
        }
    });
}

void ImagePickerController::pick(const gfx::ImagePtr& image) {
    if (!image) return;
    // Only the media type and the picture, as originalImage, are filled in.
    PickedMediaInfo info{kMediaTypeImage, image, nullptr, {}};
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::pickMovie(const std::filesystem::path& path) {
    // The movie is handed over by its path, as a string in mediaURL.
    PickedMediaInfo info{kMediaTypeMovie, nullptr, nullptr, path.string()};
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace ui
