#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace gfx {

class TextLayout;
class BitmapSurface;

enum class BlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    Xor,
    PlusLighter,
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class TextDrawingMode { Fill, Stroke, FillStroke, Invisible };

struct GradientStop {
    double location = 0;  // 0…1
    Color color;
};

// Draws on a bitmap in points. State (colours, line, alpha, blend, transform, clip,
// text mode) is saved and restored as a stack, as the platform's graphics context.
// The current path is not part of the state; fill/stroke/clip consume it.
class Context {
  public:
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void save();
    void restore();

    // Transform from user space to points of the surface's origin.
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform transform() const;

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    void setLineWidth(double w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    void setLineDash(double phase, const std::vector<double>& lengths);
    // Multiplies everything drawn afterwards.
    void setAlpha(double alpha);
    double alpha() const;
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool on);
    void setTextDrawingMode(TextDrawingMode mode);

    // Current path.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void quadCurveTo(Point c, Point end);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void closePath();
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    void addPath(const Path& path);
    void fillPath(FillRule rule = FillRule::Winding);
    void strokePath();
    void fillAndStrokePath(FillRule rule = FillRule::Winding);
    // Intersects the clip with the current path.
    void clip(FillRule rule = FillRule::Winding);

    void fill(const Path& path, FillRule rule = FillRule::Winding);
    void stroke(const Path& path);
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    // Makes the rectangle transparent, whatever the blend mode.
    void clearRect(const Rect& r);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);
    void fillRoundedRect(const Rect& r, const CornerRadii& radii);
    void clipToRect(const Rect& r);
    // Bounding box of the clip in user space.
    Rect clipBoundingBox() const;

    // Gradients fill the clip; extend past the ends as the flags say.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                            bool extendStart = false, bool extendEnd = false);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter,
                            double startRadius, Point endCenter, double endRadius,
                            bool extendStart = false, bool extendEnd = false);

    // Draws the image upright into the rectangle, stretched; an image with cap
    // insets is drawn in nine pieces keeping its caps.
    void drawImage(const Image& image, const Rect& destination);
    void drawImage(const Image& image, Point at);
    // Tiles the image over the rectangle from its origin.
    void drawTiledImage(const Image& image, const Rect& area);

    // Text in the current text mode; the stroke uses the stroke colour and line
    // width. A colour given replaces the text's own (shadows).
    void drawText(const TextLayout& layout, Point origin,
                  std::optional<Color> color = std::nullopt);

    // Everything drawn until endGroup is composited at once with the alpha.
    void beginGroup();
    void endGroup(double alpha = 1);

    struct Impl;
    explicit Context(std::unique_ptr<Impl> impl);
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// A pixel buffer you can draw on (premultiplied ARGB32), with a scale mapping points
// to pixels.
class BitmapSurface {
  public:
    BitmapSurface(int pixelWidth, int pixelHeight, double scale = 1);
    // A surface for a size in points at a scale (pixel sides rounded up).
    static BitmapSurface forSize(Size points, double scale);
    ~BitmapSurface();
    BitmapSurface(BitmapSurface&&) noexcept;
    BitmapSurface& operator=(BitmapSurface&&) noexcept;

    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const;
    Size size() const;  // in points
    Context& context();
    // False once a drawing has failed (out of memory, a picture that cannot be
    // placed): the surface and its context then draw nothing more, for good.
    bool isDrawable() const;

    // Native 32-bit words, stride() bytes per row; valid until the next drawing.
    const std::uint8_t* data() const;
    int stride() const;
    Color colorAt(int x, int y) const;
    void clear(const Color& color = Color::clear());

    ImagePtr makeImage() const;
    std::optional<std::vector<std::uint8_t>> pngData() const;
    // Written atomically (temporary file, then rename).
    bool writePng(const std::string& path) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
