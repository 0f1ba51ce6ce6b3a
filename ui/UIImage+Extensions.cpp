/*
 * Image helpers built on gfx::Image. compressToSize searches for a JPEG quality that fits a
 * budget, and writeJpegToImageCache stores that result as a new image-cache file. Other helpers
 * decode size-limited thumbnails from asset files, cut sprite-sheet frames out of the stored
 * bitmap through cutPixels, and resize with orientation in mind. resizedImageToFitInSize picks a
 * size and hands it to resizedImageToSize.
 */
#include "ui/UIImage+Extensions.h"

#include <algorithm>
#include <cmath>

#include "app/ZVDirectoryManager.h"
#include "platform/foundation/FileManager.h"

namespace {

bool sidesSwap(gfx::ImageOrientation o) {
    using O = gfx::ImageOrientation;
    // These four orientations store the picture turned by a quarter, so width and height swap
    // between the stored pixels and the display.
    return o == O::Left || o == O::Right || o == O::LeftMirrored || o == O::RightMirrored;
}

// The pixels of a rectangle of the stored bitmap, clipped to it.
gfx::ImagePtr cutPixels(const gfx::Image& sheet, int x, int y, int w, int h) {
    const auto& src = sheet.pixels();
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(src.width, x + w), y1 = std::min(src.height, y + h);
    // A rectangle entirely outside the sheet yields no frame. One straddling the edge yields a
    // smaller, clipped frame.
    if (x1 <= x0 || y1 <= y0) return nullptr;
    gfx::PixelBuffer out(x1 - x0, y1 - y0);
    for (int row = y0; row < y1; ++row)
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(row) * src.width + x0, x1 - x0,
                    out.pixels.begin() + static_cast<std::ptrdiff_t>(row - y0) * (x1 - x0));
    return gfx::Image::fromPixels(std::move(out), 1);
}

}  // namespace

gfx::ImagePtr createImageWithColor(const gfx::Color& color) {
    return gfx::Image::withColor(color, {1, 1}, 1);
}

std::vector<std::uint8_t> compressToSize(
    int kilobytes,
    const std::function<std::optional<std::vector<std::uint8_t>>(float quality)>& encode) {
    // A negative budget counts as zero, so every encoding is too large and all nine qualities are
    // tried.
    const std::size_t budget = static_cast<std::size_t>(std::max(kilobytes, 0)) * 1024;
    float quality = 0.9f;
    auto data = encode(quality).value_or(std::vector<std::uint8_t>{});
    if (data.size() <= budget) return data;
    do {
        // Stepped as the platform's float arithmetic does: 0.8999999762, … 0.0999999270.
        quality = static_cast<float>(quality - 0.1);
        data = encode(quality).value_or(std::vector<std::uint8_t>{});
    } while (data.size() > budget && quality > 0.1f);
    return data;
}

std::vector<std::uint8_t> compressToSize(const gfx::Image& image, int kilobytes) {
    return compressToSize(kilobytes, [&](float q) { return image.jpegData(q); });
}

gfx::ImagePtr imageForAsset(const std::string& assetPath, unsigned maxPixelSize) {
    auto bytes = foundation::FileManager::readFile(assetPath);
    if (!bytes || maxPixelSize == 0) return nullptr;
    // A large JPEG is decoded reduced, never below the size asked for.
    auto image = gfx::Image::fromDataReduced(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size(), [maxPixelSize](int w, int h) {
                                                 // The decoder may choose any reduced size whose
                                                 // longer side still reaches maxPixelSize; the resize
                                                 // below makes the exact fit.
                                                 return static_cast<unsigned>(std::max(w, h)) >=
                                                        maxPixelSize;
                                             });
    if (!image) return nullptr;
    auto upright = image->upright();
    const double longer = std::max(upright->pixelWidth(), upright->pixelHeight());
    if (longer <= maxPixelSize) return upright;
    // Example: a 4000 × 3000 upright picture with maxPixelSize 1000 gives f = 0.25 and a 1000 ×
    // 750 result. Each side is kept at one pixel or more.
    const double f = maxPixelSize / longer;
    return upright->resized({std::max(1.0, std::round(upright->pixelWidth() * f)),
                             std::max(1.0, std::round(upright->pixelHeight() * f))},
                            1);
}

std::optional<std::vector<gfx::ImagePtr>> spritesWithSpriteSheetImage(const gfx::ImagePtr& sheet,
                                                                      std::size_t location,
                                                                      std::size_t length,
                                                                      gfx::Size spriteSize) {
    if (!sheet || length == 0 || (spriteSize.width == 0 && spriteSize.height == 0))
        return std::nullopt;
    const int sheetW = sheet->pixelWidth(), sheetH = sheet->pixelHeight();
    const double fw = spriteSize.width, fh = spriteSize.height;
    // A non-positive frame width gives zero columns, which leaves the start at cell (0, 0).
    const long columns = fw > 0 ? static_cast<long>(sheetW / fw) : 0;
    // The cell the range starts at. Rows are counted one at a time until k
    // rows (k * columns cells) reach the location: reached once, the start
    // column is columns - (k * columns) % location; reached twice over, it is
    // the location itself. When no k up to columns reaches it, column 0 of
    // row `columns`.
    long startColumn = 0, startRow = 0;
    const long L = static_cast<long>(std::min<std::size_t>(location, 0x7FFFFFFF));
    if (L != 0 && columns >= 1) {
        long k = 1;
        for (; k <= columns; ++k) {
            const long d = k * columns, q = d / L;
            if (q == 1) {
                // Example with 4 columns: location 6 passes k = 1 (d = 4, q = 0, so row 1) and
                // stops at k = 2 (d = 8, q = 1). It starts at column 4 − 8 % 6 = 2 of row 1, which
                // is frame 6. Location 2 reaches q = 2 at k = 1 and starts at column 2 of row 0.
                startColumn = columns - d % L;
                break;
            }
            if (q >= 2) {
                startColumn = L;
                break;
            }
            ++startRow;
        }
        // No break happened, so the column resets while the row stays at columns.
        if (k > columns) startColumn = 0;
    }
    std::vector<gfx::ImagePtr> frames;
    // Steps of a frame that would never move the cursor end the walk.
    if (fw <= 0 || fh <= 0) return frames;
    int y = static_cast<int>(fh * startRow);
    int x = static_cast<int>(fw * startColumn);
    while (y < sheetH) {
        // The cursor moves in whole frame widths and wraps to x = 0 only after passing the sheet's
        // width. So a frame width that does not divide the sheet adds a clipped frame at the end
        // of each row.
        while (x < sheetW) {
            if (auto frame = cutPixels(*sheet, x, y, static_cast<int>(fw), static_cast<int>(fh)))
                frames.push_back(std::move(frame));
            if (frames.size() == length) return frames;
            x = static_cast<int>(x + fw);
        }
        x = 0;
        y = static_cast<int>(y + fh);
    }
    return frames;
}

std::optional<std::vector<gfx::ImagePtr>> spritesWithSpriteSheetImage(const gfx::ImagePtr& sheet,
                                                                      gfx::Size spriteSize) {
    // A length equal to the largest size_t never matches frames.size(), so the whole sheet is cut,
    // starting from cell (0, 0).
    return spritesWithSpriteSheetImage(sheet, 0, static_cast<std::size_t>(-1), spriteSize);
}

gfx::ImagePtr fixOrientation(const gfx::ImagePtr& image) {
    if (!image || image->orientation() == gfx::ImageOrientation::Up) return image;
    return image->resized(image->size(), 1);
}

gfx::ImagePtr resizedImageToSize(const gfx::ImagePtr& image, gfx::Size size) {
    if (!image) return nullptr;
    const gfx::Size pixels{static_cast<double>(image->pixelWidth()),
                           static_cast<double>(image->pixelHeight())};
    if (size == pixels) return image;
    if (sidesSwap(image->orientation())) std::swap(size.width, size.height);
    return image->resized(size, image->scale());
}

gfx::ImagePtr resizedImageToFitInSize(const gfx::ImagePtr& image, gfx::Size bounds,
                                      bool scaleIfSmaller) {
    if (!image) return nullptr;
    if (sidesSwap(image->orientation())) std::swap(bounds.width, bounds.height);
    const double W = image->pixelWidth(), H = image->pixelHeight();
    gfx::Size size{W, H};
    // The image is scaled unless it is strictly smaller than the bounds on both sides and
    // scaleIfSmaller is off; the smaller ratio decides the size. Example: 400 × 200 into 100 × 100
    // gives ratios 0.25 and 0.5, so the result is 100 × floor(50) = 100 × 50.
    if (!(W < bounds.width && H < bounds.height && !scaleIfSmaller)) {
        const float rw = static_cast<float>(bounds.width / W);
        const float rh = static_cast<float>(bounds.height / H);
        size = rw < rh ? gfx::Size{bounds.width, std::floor(static_cast<float>(H) * rw)}
                       : gfx::Size{std::floor(static_cast<float>(W) * rh), bounds.height};
    }
    return resizedImageToSize(image, size);
}

gfx::ImagePtr crop(const gfx::ImagePtr& image, const gfx::Rect& rect) {
    return image ? image->cropped(rect) : nullptr;
}

std::optional<std::string> writeJpegToImageCache(const gfx::Image& image, int kilobytes) {
    const auto data = compressToSize(image, kilobytes);
    // If every quality produced nothing, the data stays empty and no file is created.
    if (data.empty()) return std::nullopt;
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(false);
    if (!foundation::FileManager::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
        return std::nullopt;
    return path;
}
