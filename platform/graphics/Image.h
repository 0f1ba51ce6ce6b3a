#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

class Context;
class Image;
using ImagePtr = std::shared_ptr<const Image>;

// The platform's eight orientations, same values. The pixels are stored as decoded;
// the orientation says how to turn them to show the picture upright.
enum class ImageOrientation {
    Up = 0,
    Down = 1,           // 180°
    Left = 2,           // shown turned 90° anticlockwise
    Right = 3,          // shown turned 90° clockwise
    UpMirrored = 4,     // flipped left-right
    DownMirrored = 5,   // flipped top-bottom
    LeftMirrored = 6,   // transposed
    RightMirrored = 7,  // transposed the other way
};

enum class ImageResizingMode { Tile, Stretch };

// Decoded pixels: premultiplied ARGB in native 32-bit words (the drawing surface's
// format), rows packed without padding.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    PixelBuffer() = default;
    PixelBuffer(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    // Unpremultiplied colour of a pixel; clear outside the buffer.
    Color colorAt(int x, int y) const;
    // Largest pixel count accepted from outside data.
    static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;
};

// An immutable picture: pixels, a scale (pixels per point), an orientation, cap
// insets for stretching and, for an animated image, its frames and duration.
class Image {
  public:
    // From encoded JPEG or PNG bytes; none when they are not such an image. A
    // JPEG's orientation tag becomes the image's orientation.
    static ImagePtr fromData(const std::vector<std::uint8_t>& bytes, double scale = 1);
    static ImagePtr fromData(const std::uint8_t* bytes, std::size_t size, double scale = 1);
    // Reduced while decoding: a JPEG comes out at the smallest m/8 (m = 1 … 7)
    // of its stored pixel size that largeEnough(width, height) accepts, else in
    // full; other formats in full. For smaller copies of large photos.
    static ImagePtr fromDataReduced(const std::uint8_t* bytes, std::size_t size,
                                    const std::function<bool(int width, int height)>& largeEnough);
    // From a file; "@2x"/"@3x" before the extension sets the scale.
    static ImagePtr fromFile(const std::string& path);
    static ImagePtr fromPixels(PixelBuffer pixels, double scale = 1,
                               ImageOrientation orientation = ImageOrientation::Up);
    // Filled with one colour (size in points).
    static ImagePtr withColor(const Color& color, Size size = {1, 1}, double scale = 1);
    static ImagePtr animated(std::vector<ImagePtr> frames, double duration);

    // Named images of the app bundle come from a provider that the bundle installs;
    // it decides what a name without artwork gives (a placeholder of the listed size).
    using NamedImageProvider = std::function<ImagePtr(const std::string& name)>;
    static void setNamedImageProvider(NamedImageProvider provider);
    static ImagePtr named(const std::string& name);

    // Size in points, as shown (sides swapped for the left/right orientations).
    Size size() const;
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    const PixelBuffer& pixels() const { return *pixels_; }
    int pixelWidth() const { return pixels_->width; }
    int pixelHeight() const { return pixels_->height; }
    // Colour at a pixel of the upright picture.
    Color colorAt(int x, int y) const;

    EdgeInsets capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    bool hasCapInsets() const { return capInsets_ != EdgeInsets{}; }
    const std::vector<ImagePtr>& images() const { return frames_; }
    double duration() const { return duration_; }

    // Encodings; none when encoding fails. JPEG keeps the orientation as a tag; PNG
    // stores the picture upright.
    std::optional<std::vector<std::uint8_t>> jpegData(double quality) const;
    std::optional<std::vector<std::uint8_t>> pngData() const;
    bool writePng(const std::string& path) const;

    // New images; this one is unchanged.
    ImagePtr withOrientation(ImageOrientation orientation) const;
    ImagePtr withScale(double scale) const;
    ImagePtr resizable(const EdgeInsets& capInsets,
                       ImageResizingMode mode = ImageResizingMode::Stretch) const;
    // The older form: right cap = width - left - 1, bottom = height - top - 1.
    ImagePtr stretchable(double leftCapWidth, double topCapHeight) const;
    // Pixels turned upright (orientation Up), same scale.
    ImagePtr upright() const;
    // Drawn (upright) into a new size in points at a scale (0: this image's).
    ImagePtr resized(Size size, double scale = 0) const;
    // The part inside a rectangle of the stored pixels, in points (× scale); same
    // scale and orientation. None when the rectangle misses the image.
    ImagePtr cropped(const Rect& rect) const;

    // The image-context helper: draws into a fresh bitmap of a size in points at a
    // scale (transparent, or black when opaque) and returns the picture.
    static ImagePtr render(Size size, double scale, bool opaque,
                           const std::function<void(Context&)>& draw);

    Image(std::shared_ptr<const PixelBuffer> pixels, double scale, ImageOrientation orientation);

  private:
    std::shared_ptr<const PixelBuffer> pixels_;
    double scale_ = 1;
    ImageOrientation orientation_ = ImageOrientation::Up;
    EdgeInsets capInsets_;
    ImageResizingMode resizingMode_ = ImageResizingMode::Stretch;
    std::vector<ImagePtr> frames_;
    double duration_ = 0;
};

// Maps a point of the stored pixels to the upright picture, for pixel sides w × h.
AffineTransform orientationTransform(ImageOrientation orientation, double w, double h);

// The pieces of a cap-inset image drawn into a destination: pairs of source rects
// (points of the upright image) and destination rects. Caps larger than the
// destination shrink in proportion; empty pieces are left out.
struct ImageSlice {
    Rect source;
    Rect destination;
    int column = 0, row = 0;  // 0 left/top cap, 1 middle, 2 right/bottom cap
};
std::vector<ImageSlice> nineSlices(Size imageSize, const EdgeInsets& caps, const Rect& destination);

}  // namespace gfx
