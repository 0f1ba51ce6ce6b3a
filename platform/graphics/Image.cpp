/*
 * Creates, converts and encodes images whose pixels are held in a shared, read-only PixelBuffer
 * beside a scale, an orientation, cap insets and animation frames. Images come in through the
 * factories (decoded bytes, files, raw pixels, a solid colour, frames, a named-image provider or
 * drawing via render). They go out as colour lookups, JPEG or PNG bytes, or new images, since each
 * transform copies this image and changes one part. Copies share the same pixel buffer until
 * upright, cropped or resized produce a new one. orientationTransform links stored pixels to the
 * upright picture, and nineSlices splits a cap-inset image for drawing.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/internal/CairoSupport.h"
#include "platform/graphics/internal/Codecs.h"

namespace gfx {

namespace {

// True for the four orientations that swap width and height when shown upright.
bool sideways(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right ||
           o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
}

// Guards the single process-wide provider; a function-local static is built on first use.
std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}

Image::NamedImageProvider& provider() {
    static Image::NamedImageProvider p;
    return p;
}

double scaleFromFileName(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.ends_with("@3x")) return 3;
    if (stem.ends_with("@2x")) return 2;
    return 1;
}

}  // namespace

// Reads by row-major index y * width + x; the unpacked bytes are divided by 255 to give components
// from 0 to 1.
Color PixelBuffer::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    std::uint8_t c[4];
    internal::unpack(pixels[static_cast<std::size_t>(y) * width + x], c);
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0};
}

// A null buffer becomes an empty one, so pixels_ is never null. A scale that is not above zero,
// NaN included, becomes 1.
Image::Image(std::shared_ptr<const PixelBuffer> pixels, double scale, ImageOrientation orientation)
    : pixels_(pixels ? std::move(pixels) : std::make_shared<const PixelBuffer>()),
      scale_(scale > 0 ? scale : 1),
      orientation_(orientation) {}

ImagePtr Image::fromData(const std::vector<std::uint8_t>& bytes, double scale) {
    return fromData(bytes.data(), bytes.size(), scale);
}

// The decoder's orientation, such as a JPEG tag, is kept as is; the pixels are not turned.
ImagePtr Image::fromData(const std::uint8_t* bytes, std::size_t size, double scale) {
    auto decoded = internal::decodeImage(bytes, size);
    if (!decoded) return nullptr;
    return std::make_shared<Image>(std::make_shared<const PixelBuffer>(std::move(decoded->pixels)),
                                   scale, decoded->orientation);
}

// The result always has scale 1, because the reduced pixel size is not tied to any point size.
ImagePtr Image::fromDataReduced(const std::uint8_t* bytes, std::size_t size,
                                const std::function<bool(int width, int height)>& largeEnough) {
    auto decoded = internal::decodeImage(bytes, size, largeEnough);
    if (!decoded) return nullptr;
    return std::make_shared<Image>(std::make_shared<const PixelBuffer>(std::move(decoded->pixels)),
                                   1, decoded->orientation);
}

ImagePtr Image::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Reads the whole file into memory before decoding; an unreadable file gives null.
    return fromData(bytes, scaleFromFileName(path));
}

// Rejects empty sides and a pixel vector whose length is not width × height, so every Image built
// here can be indexed as rows.
ImagePtr Image::fromPixels(PixelBuffer pixels, double scale, ImageOrientation orientation) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.pixels.size() != static_cast<std::size_t>(pixels.width) * pixels.height)
        return nullptr;
    return std::make_shared<Image>(std::make_shared<const PixelBuffer>(std::move(pixels)), scale,
                                   orientation);
}

ImagePtr Image::withColor(const Color& color, Size size, double scale) {
    if (scale <= 0) scale = 1;
    // The small epsilon keeps an exact product such as 10 × 2 at 20 rather than 21 after float
    // noise. A side of 10.5 at scale 2 gives 21, and anything smaller than one pixel becomes 1.
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale - 1e-9)));
    PixelBuffer pixels(w, h);
    // Clamps to 0 to 1 and rounds to a byte, so 0.5 gives 127.5 + 0.5, which truncates to 128.
    auto byte = [](double v) { return static_cast<unsigned>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
    std::fill(
        pixels.pixels.begin(), pixels.pixels.end(),
        internal::packPremultiplied(byte(color.r), byte(color.g), byte(color.b), byte(color.a)));
    return fromPixels(std::move(pixels), scale);
}

// Null frames are dropped first, and no usable frame gives null.
ImagePtr Image::animated(std::vector<ImagePtr> frames, double duration) {
    std::erase(frames, nullptr);
    if (frames.empty()) return nullptr;
    // The result copies the first frame's pixels, scale, orientation and caps, so as a still image
    // it looks like that frame. The first frame also stays in frames_.
    auto image = std::make_shared<Image>(*frames.front());
    image->frames_ = std::move(frames);
    image->duration_ = duration;
    return image;
}

void Image::setNamedImageProvider(NamedImageProvider p) {
    std::lock_guard lock(providerMutex());
    provider() = std::move(p);
}

// The provider is copied under the lock and called after the lock is released. A provider can
// therefore call named or setNamedImageProvider without deadlock, and a replacement made meanwhile
// does not affect this call.
ImagePtr Image::named(const std::string& name) {
    NamedImageProvider p;
    {
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    // Gives null when no provider is installed or the name is empty.
    return p && !name.empty() ? p(name) : nullptr;
}

// Example: 200×100 stored pixels at scale 2 with orientation Right give 50×100 points.
Size Image::size() const {
    double w = pixels_->width / scale_, h = pixels_->height / scale_;
    return sideways(orientation_) ? Size{h, w} : Size{w, h};
}

// Maps the upright pixel's centre back into stored pixels through the inverse transform. For Down
// with 4×2 pixels, (0,0) becomes centre (0.5,0.5), then (3.5,1.5), which reads stored pixel (3,1).
Color Image::colorAt(int x, int y) const {
    AffineTransform toStored =
        orientationTransform(orientation_, pixels_->width, pixels_->height).inverted();
    Point p = toStored.apply(Point{x + 0.5, y + 0.5});
    return pixels_->colorAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

std::optional<std::vector<std::uint8_t>> Image::jpegData(double quality) const {
    return internal::encodeJpeg(*pixels_, quality, orientation_);
}

// PNG has no orientation field here, so the pixels are turned upright before encoding.
std::optional<std::vector<std::uint8_t>> Image::pngData() const {
    return internal::encodePng(upright()->pixels());
}

bool Image::writePng(const std::string& path) const {
    // Only into a folder that exists: the file manager would make it.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The non-throwing form of is_directory is used. A bare file name has an empty parent and goes
    // to the current directory.
    if (!parent.empty() && !std::filesystem::is_directory(parent, error)) return false;
    auto data = pngData();
    return data && foundation::FileManager::writeAtomically(
                       path, {reinterpret_cast<const char*>(data->data()), data->size()});
}

// The copy shares this image's pixel buffer, caps and frames; only the orientation differs.
ImagePtr Image::withOrientation(ImageOrientation orientation) const {
    auto image = std::make_shared<Image>(*this);
    image->orientation_ = orientation;
    return image;
}

ImagePtr Image::withScale(double scale) const {
    auto image = std::make_shared<Image>(*this);
    image->scale_ = scale > 0 ? scale : 1;
    return image;
}

ImagePtr Image::resizable(const EdgeInsets& capInsets, ImageResizingMode mode) const {
    auto image = std::make_shared<Image>(*this);
    image->capInsets_ = capInsets;
    image->resizingMode_ = mode;
    return image;
}

ImagePtr Image::stretchable(double leftCapWidth, double topCapHeight) const {
    Size s = size();
    // A cap of 0 stretches the whole image along that side.
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        caps.left = leftCapWidth;
        // Example: 20 points wide with a left cap of 5 gives a right cap of 14, leaving a
        // one-point middle to stretch. The cap is floored at 0 when the left cap reaches the
        // width.
        caps.right = std::max(0.0, s.width - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        caps.top = topCapHeight;
        caps.bottom = std::max(0.0, s.height - topCapHeight - 1);
    }
    return resizable(caps, ImageResizingMode::Stretch);
}

// Even when no turning is needed, a new Image is returned, so callers always get a separate
// object.
ImagePtr Image::upright() const {
    if (orientation_ == ImageOrientation::Up) return std::make_shared<Image>(*this);
    int w = pixels_->width, h = pixels_->height;
    // Sideways orientations swap the sides of the output, so stored w×h becomes h×w.
    PixelBuffer out = sideways(orientation_) ? PixelBuffer(h, w) : PixelBuffer(w, h);
    {
        auto src = internal::wrapPixels(*pixels_);
        auto dst = internal::wrapPixels(out);
        // Both surfaces wrap the buffers directly. The block ends and they are released before out
        // is moved into the result.
        cairo_t* cr = cairo_create(dst.get());
        cairo_matrix_t m = internal::toCairo(orientationTransform(orientation_, w, h));
        cairo_transform(cr, &m);
        cairo_set_source_surface(cr, src.get(), 0, 0);
        // Nearest filtering keeps each pixel exact; the transform only moves whole pixels, so
        // nothing is blended.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        // SOURCE copies the source alpha instead of compositing it over the zeroed destination.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Flushing makes sure cairo's drawing has reached out's pixel vector before it is moved.
        cairo_surface_flush(dst.get());
    }
    auto image = std::make_shared<Image>(*this);
    image->pixels_ = std::make_shared<const PixelBuffer>(std::move(out));
    image->orientation_ = ImageOrientation::Up;
    return image;
}

ImagePtr Image::resized(Size size, double scale) const {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // Drawn as a plain image, without caps or frames, so drawImage scales the whole picture
    // instead of slicing it.
    Image plain(pixels_, scale_, orientation_);
    return render(size, scale > 0 ? scale : scale_, false, [&](Context& c) {
        c.drawImage(plain, Rect({0, 0}, size));
    });
}

// Works on stored pixels and ignores orientation. Example: rect (1.25, 0, 2, 1) at scale 2 covers
// x 2.5 to 6.5, which widens to columns 2 to 7, 5 pixels. The edges are clamped to the buffer.
ImagePtr Image::cropped(const Rect& rect) const {
    Rect px(rect.minX() * scale_, rect.minY() * scale_, rect.width() * scale_,
            rect.height() * scale_);
    int x0 = std::max(0, static_cast<int>(std::floor(px.minX())));
    int y0 = std::max(0, static_cast<int>(std::floor(px.minY())));
    int x1 = std::min(pixels_->width, static_cast<int>(std::ceil(px.maxX())));
    int y1 = std::min(pixels_->height, static_cast<int>(std::ceil(px.maxY())));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    PixelBuffer out(x1 - x0, y1 - y0);
    // Copies one row at a time, since the source rows are pixels_->width long and the output rows
    // are x1 − x0.
    for (int y = y0; y < y1; ++y)
        std::copy_n(pixels_->pixels.begin() + static_cast<std::ptrdiff_t>(y) * pixels_->width + x0,
                    x1 - x0, out.pixels.begin() + static_cast<std::ptrdiff_t>(y - y0) * (x1 - x0));
    return std::make_shared<Image>(std::make_shared<const PixelBuffer>(std::move(out)), scale_,
                                   orientation_);
}

ImagePtr Image::render(Size size, double scale, bool opaque,
                       const std::function<void(Context&)>& draw) {
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // NaN or infinite scales fall back to 1, as do non-positive ones.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    // Pixel sides as a bitmap surface rounds them; drawn in place, since a
    // surface's copy would cost a second buffer of a large picture.
    auto side = [scale](double v) {
        const double px = std::ceil((std::isfinite(v) ? v : 0) * scale - 1e-9);
        return static_cast<int>(std::clamp(px, 1.0, 32767.0));
    };
    // Each side is at least 1 and at most 32767 pixels, and a non-finite side counts as 0, which
    // then becomes 1. Example: 10.2 points at scale 3 gives ceil(30.6) = 31.
    PixelBuffer pixels(side(size.width), side(size.height));
    // 0xFF000000 is opaque black in premultiplied ARGB, and the zeroed default is transparent.
    if (opaque) std::fill(pixels.pixels.begin(), pixels.pixels.end(), 0xFF000000u);
    internal::drawOnPixels(pixels, scale, draw);
    return fromPixels(std::move(pixels), scale);
}

// The six numbers are (a, b, c, d, tx, ty), so x' = a·x + c·y + tx and y' = b·x + d·y + ty. The
// translations keep the result inside the upright picture's w×h or h×w box.
AffineTransform orientationTransform(ImageOrientation o, double w, double h) {
    switch (o) {
        case ImageOrientation::Up:
            return {1, 0, 0, 1, 0, 0};
        case ImageOrientation::UpMirrored:
            return {-1, 0, 0, 1, w, 0};
        case ImageOrientation::Down:
            return {-1, 0, 0, -1, w, h};
        case ImageOrientation::DownMirrored:
            return {1, 0, 0, -1, 0, h};
        case ImageOrientation::Right:
            return {0, 1, -1, 0, h, 0};  // (x, y) -> (h - y, x)
        case ImageOrientation::Left:
            return {0, -1, 1, 0, 0, w};  // (x, y) -> (y, w - x)
        case ImageOrientation::LeftMirrored:
            return {0, 1, 1, 0, 0, 0};  // (x, y) -> (y, x)
        case ImageOrientation::RightMirrored:
            return {0, -1, -1, 0, h, w};  // (x, y) -> (h - y, w - x)
    }
    // Reached only for a value outside the enum, and gives a default-built transform.
    return {};
}

// Splits each axis into three spans and combines them row by row, top to bottom, into up to nine
// slices.
std::vector<ImageSlice> nineSlices(Size imageSize, const EdgeInsets& caps, const Rect& dest) {
    auto axis = [](double source, double lo, double hi, double destStart, double destLength) {
        // Caps are clamped so that lo fits the source and hi fits what remains, so the two caps
        // never overlap.
        lo = std::clamp(lo, 0.0, source);
        hi = std::clamp(hi, 0.0, source - lo);
        double dlo = lo, dhi = hi;
        // When the caps are longer than the destination, both shrink by the same factor. Example:
        // source 30 with caps 10 and 10 into a length of 15 gives f 0.75 and caps of 7.5 each,
        // which leaves an empty middle.
        if (lo + hi > destLength && lo + hi > 0) {
            double f = destLength / (lo + hi);
            dlo = lo * f;
            dhi = hi * f;
        }
        struct Span {
            double s0, s1, d0, d1;
        };
        return std::array<Span, 3>{
            {{0, lo, destStart, destStart + dlo},
             {lo, source - hi, destStart + dlo, destStart + destLength - dhi},
             {source - hi, source, destStart + destLength - dhi, destStart + destLength}}};
    };
    auto xs = axis(imageSize.width, caps.left, caps.right, dest.minX(), dest.width());
    auto ys = axis(imageSize.height, caps.top, caps.bottom, dest.minY(), dest.height());
    std::vector<ImageSlice> out;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const auto& x = xs[column];
            const auto& y = ys[row];
            // Any slice that is empty in its source or its destination is skipped, such as a zero
            // cap or the squeezed-out middle.
            if (x.s1 - x.s0 <= 0 || y.s1 - y.s0 <= 0 || x.d1 - x.d0 <= 0 || y.d1 - y.d0 <= 0)
                continue;
            out.push_back({Rect(x.s0, y.s0, x.s1 - x.s0, y.s1 - y.s0),
                           Rect(x.d0, y.d0, x.d1 - x.d0, y.d1 - y.d0), column, row});
        }
    return out;
}

}  // namespace gfx
