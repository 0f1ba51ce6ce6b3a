/*
 * Implements the drawing context over Cairo. Context::Impl owns the cairo_t and keeps, next to
 * Cairo's own state, the fill and stroke colours, the alpha and the text mode; save/restore and
 * beginGroup/endGroup push and pop copies of that state in step with cairo_save/cairo_restore and
 * cairo_push_group/cairo_pop_group. Colours become the Cairo source only when a path is filled or
 * stroked, multiplied by the state's alpha. Images are painted as surface patterns whose matrix
 * maps user space to picture pixels, skipped when shrunkPastDrawing rejects that matrix.
 * BitmapSurface owns an ARGB32 image surface with a single lazily made Context scaled to points,
 * and internal::drawOnPixels runs a temporary Context over an existing pixel buffer.
 */
#include "platform/graphics/Context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/internal/CairoSupport.h"
#include "platform/graphics/internal/Codecs.h"
#include "platform/graphics/internal/TextLayoutImpl.h"

namespace gfx {

using internal::SurfacePtr;

namespace {

// Maps each blend mode to a Cairo operator; PlusLighter becomes ADD, and a value outside the enum
// falls back to OVER after the switch.
cairo_operator_t cairoOperator(BlendMode m) {
    switch (m) {
        case BlendMode::Normal:
            return CAIRO_OPERATOR_OVER;
        case BlendMode::Multiply:
            return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen:
            return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay:
            return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken:
            return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten:
            return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::ColorDodge:
            return CAIRO_OPERATOR_COLOR_DODGE;
        case BlendMode::ColorBurn:
            return CAIRO_OPERATOR_COLOR_BURN;
        case BlendMode::SoftLight:
            return CAIRO_OPERATOR_SOFT_LIGHT;
        case BlendMode::HardLight:
            return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::Difference:
            return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::Exclusion:
            return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::Hue:
            return CAIRO_OPERATOR_HSL_HUE;
        case BlendMode::Saturation:
            return CAIRO_OPERATOR_HSL_SATURATION;
        case BlendMode::Color:
            return CAIRO_OPERATOR_HSL_COLOR;
        case BlendMode::Luminosity:
            return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case BlendMode::Clear:
            return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy:
            return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn:
            return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut:
            return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop:
            return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver:
            return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn:
            return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut:
            return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop:
            return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::Xor:
            return CAIRO_OPERATOR_XOR;
        case BlendMode::PlusLighter:
            return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

bool finite(double v) {
    return std::isfinite(v);
}

}  // namespace

struct Context::Impl {
    // Only the part of the drawing state kept here; line width, dash, caps, joins, operator, clip
    // and transform live in Cairo's own state.
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
        TextDrawingMode textMode = TextDrawingMode::Fill;
    };

    cairo_t* cr;
    State state;
    // saved grows with each save and groups with each beginGroup, so pops always match their
    // pushes.
    std::vector<State> saved;
    std::vector<State> groups;

    // Takes ownership of `c`; the line width starts at 1 instead of Cairo's default of 2.
    explicit Impl(cairo_t* c) : cr(c) { cairo_set_line_width(cr, 1); }
    ~Impl() { cairo_destroy(cr); }

    // A colour with alpha 0.5 under a state alpha of 0.5 is drawn at 0.25.
    void source(const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * state.alpha); }
    void fillRule(FillRule r) {
        cairo_set_fill_rule(
            cr, r == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    }
    // A singular transform would stop all later drawing; collapse to a point instead,
    // which draws nothing visible, as the platform does.
    void transform(const AffineTransform& t) {
        AffineTransform safe = t;
        // Scale (0, 1) gives det 0 and is replaced by a tiny scale concatenated onto the current
        // matrix, so drawing stays invisible until the next restore.
        double det = t.a * t.d - t.b * t.c;
        if (!finite(det) || std::abs(det) < 1e-18 || !finite(t.tx) || !finite(t.ty))
            safe = AffineTransform::makeScale(1e-9, 1e-9);
        cairo_matrix_t m = internal::toCairo(safe);
        cairo_transform(cr, &m);
    }
    // Paints the current source inside the rectangle with the state's alpha.
    void paintIn(const Rect& r) {
        // The clip is undone by the restore, and paint_with_alpha applies the state alpha because
        // a surface pattern carries none of its own.
        cairo_save(cr);
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, state.alpha);
        cairo_restore(cr);
    }
    // Whether a picture placed by this pattern matrix (user space to the
    // picture's pixels) is shrunk past what the pixel library can place: one
    // device pixel spanning more than its fixed-point range of picture pixels.
    // Such a picture (a layer turned almost edge-on) is thinner than a pixel,
    // and trying to draw it breaks the surface for every later drawing.
    bool shrunkPastDrawing(const cairo_matrix_t& pixelsFromUser) const {
        constexpr double kMaxPixelsPerDevicePixel = 32767;
        cairo_matrix_t userFromDevice;
        cairo_get_matrix(cr, &userFromDevice);
        // A current matrix that cannot be inverted counts as shrunk.
        if (cairo_matrix_invert(&userFromDevice) != CAIRO_STATUS_SUCCESS) return true;
        cairo_matrix_t m;
        // The product maps device pixels to picture pixels, so each coefficient is picture pixels
        // per device pixel.
        cairo_matrix_multiply(&m, &userFromDevice, &pixelsFromUser);
        for (double v : {m.xx, m.yx, m.xy, m.yy})
            if (!finite(v) || std::abs(v) > kMaxPixelsPerDevicePixel) return true;
        return false;
    }
    void addPath(const Path& path);
    void drawUpright(const Image& image, const Rect& dest);
    void drawPiece(const Image& image, const Rect& source, const Rect& dest, bool tile);
    void gradientStops(cairo_pattern_t* p, const std::vector<GradientStop>& stops);
};

Context::Context(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Context::~Context() = default;

void Context::save() {
    cairo_save(impl_->cr);
    // Cairo's state and this one are saved together, so restore brings back both.
    impl_->saved.push_back(impl_->state);
}

void Context::restore() {
    if (impl_->saved.empty()) return;  // unbalanced restore: ignored, as the platform
    cairo_restore(impl_->cr);
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
}

void Context::translate(double dx, double dy) {
    // Every transform call goes through Impl::transform and its singular-matrix guard.
    impl_->transform(AffineTransform::makeTranslation(dx, dy));
}
void Context::scale(double sx, double sy) {
    impl_->transform(AffineTransform::makeScale(sx, sy));
}
void Context::rotate(double radians) {
    impl_->transform(AffineTransform::makeRotation(radians));
}
void Context::concat(const AffineTransform& t) {
    impl_->transform(t);
}

AffineTransform Context::transform() const {
    cairo_matrix_t m;
    // The matrix includes the surface scale set by BitmapSurface::context, so on a 2x surface it
    // starts as scale 2, not identity.
    cairo_get_matrix(impl_->cr, &m);
    return internal::fromCairo(m);
}

void Context::setFillColor(const Color& c) {
    // Only stored; it becomes the Cairo source when a path is filled.
    impl_->state.fill = c;
}
void Context::setStrokeColor(const Color& c) {
    impl_->state.stroke = c;
}
void Context::setLineWidth(double w) {
    // Negative or non-finite widths are ignored and the previous width stays.
    if (finite(w) && w >= 0) cairo_set_line_width(impl_->cr, w);
}
void Context::setLineCap(LineCap cap) {
    cairo_set_line_cap(impl_->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                  : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
}
void Context::setLineJoin(LineJoin join) {
    cairo_set_line_join(impl_->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                   : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
}
void Context::setMiterLimit(double limit) {
    if (finite(limit) && limit > 0) cairo_set_miter_limit(impl_->cr, limit);
}
void Context::setLineDash(double phase, const std::vector<double>& lengths) {
    // A dash needs at least one length, all finite and non-negative, and at least one positive;
    // {0, 0} or an empty list gives a solid line, and a non-finite phase becomes 0.
    bool usable = !lengths.empty() && std::all_of(lengths.begin(), lengths.end(), [](double v) {
        return finite(v) && v >= 0;
    }) && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    if (usable)
        cairo_set_dash(impl_->cr, lengths.data(), static_cast<int>(lengths.size()),
                       finite(phase) ? phase : 0);
    else
        cairo_set_dash(impl_->cr, nullptr, 0, 0);
}
void Context::setAlpha(double alpha) {
    // NaN becomes 1 and other values are clamped, so 1.5 gives 1 and -2 gives 0.
    impl_->state.alpha = finite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
}
double Context::alpha() const {
    return impl_->state.alpha;
}
void Context::setBlendMode(BlendMode mode) {
    // The operator is Cairo state, so save/restore and groups carry it.
    cairo_set_operator(impl_->cr, cairoOperator(mode));
}
void Context::setShouldAntialias(bool on) {
    cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void Context::setTextDrawingMode(TextDrawingMode mode) {
    impl_->state.textMode = mode;
}

void Context::beginPath() {
    cairo_new_path(impl_->cr);
}
void Context::moveTo(Point p) {
    cairo_move_to(impl_->cr, p.x, p.y);
}
void Context::lineTo(Point p) {
    cairo_line_to(impl_->cr, p.x, p.y);
}
void Context::curveTo(Point c1, Point c2, Point end) {
    // Without a current point the curve starts at its first control point.
    if (!cairo_has_current_point(impl_->cr)) cairo_move_to(impl_->cr, c1.x, c1.y);
    cairo_curve_to(impl_->cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}
void Context::quadCurveTo(Point c, Point end) {
    // Raises the quadratic to a cubic with controls two thirds of the way toward `c` from each
    // end: from (0,0) via (3,3) to (6,0) gives controls (2,2) and (4,2). Without a current point
    // it starts at `c`.
    double x0 = c.x, y0 = c.y;
    if (cairo_has_current_point(impl_->cr))
        cairo_get_current_point(impl_->cr, &x0, &y0);
    else
        cairo_move_to(impl_->cr, x0, y0);
    cairo_curve_to(impl_->cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0),
                   end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
}
void Context::addArc(Point center, double radius, double startAngle, double endAngle,
                     bool clockwise) {
    // Negative, NaN or infinite radii add nothing; `clockwise` selects cairo_arc, which sweeps
    // toward increasing angles.
    if (!(radius >= 0) || !finite(radius)) return;
    (clockwise ? cairo_arc : cairo_arc_negative)(impl_->cr, center.x, center.y, radius, startAngle,
                                                 endAngle);
}
void Context::closePath() {
    cairo_close_path(impl_->cr);
}
void Context::addRect(const Rect& r) {
    cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
}
void Context::addEllipse(const Rect& r) {
    impl_->addPath(Path::ellipse(r));
}
void Context::addPath(const Path& path) {
    impl_->addPath(path);
}

// Replays the path element by element; an Arc after a current point also adds Cairo's line from
// that point to the arc's start.
void Context::Impl::addPath(const Path& path) {
    for (const auto& e : path.elements()) {
        switch (e.op) {
            case Path::Op::Move:
                cairo_move_to(cr, e.p[0].x, e.p[0].y);
                break;
            case Path::Op::Line:
                cairo_line_to(cr, e.p[0].x, e.p[0].y);
                break;
            case Path::Op::Curve:
                cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
                break;
            case Path::Op::Arc:
                (e.clockwise ? cairo_arc : cairo_arc_negative)(cr, e.p[0].x, e.p[0].y, e.radius,
                                                               e.startAngle, e.endAngle);
                break;
            case Path::Op::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

void Context::fillPath(FillRule rule) {
    impl_->fillRule(rule);
    impl_->source(impl_->state.fill);
    // cairo_fill consumes the path, so each fill needs a new path.
    cairo_fill(impl_->cr);
}

void Context::strokePath() {
    impl_->source(impl_->state.stroke);
    cairo_stroke(impl_->cr);
}

void Context::fillAndStrokePath(FillRule rule) {
    impl_->fillRule(rule);
    impl_->source(impl_->state.fill);
    // The path is preserved for the stroke, which then consumes it.
    cairo_fill_preserve(impl_->cr);
    impl_->source(impl_->state.stroke);
    cairo_stroke(impl_->cr);
}

void Context::clip(FillRule rule) {
    impl_->fillRule(rule);
    // Intersects with the existing clip and consumes the path; only restore widens the clip again.
    cairo_clip(impl_->cr);
}

void Context::fill(const Path& path, FillRule rule) {
    // Any path under construction is discarded first.
    beginPath();
    addPath(path);
    fillPath(rule);
}

void Context::stroke(const Path& path) {
    beginPath();
    addPath(path);
    strokePath();
}

void Context::fillRect(const Rect& r) {
    beginPath();
    addRect(r);
    fillPath();
}

void Context::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    strokePath();
}

void Context::clearRect(const Rect& r) {
    // The operator change is scoped by save/restore, and the colour and alpha are ignored: the
    // pixels become fully transparent.
    cairo_save(impl_->cr);
    cairo_set_operator(impl_->cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(impl_->cr);
    cairo_restore(impl_->cr);
}

void Context::fillEllipse(const Rect& r) {
    fill(Path::ellipse(r));
}
void Context::strokeEllipse(const Rect& r) {
    stroke(Path::ellipse(r));
}
void Context::fillRoundedRect(const Rect& r, const CornerRadii& radii) {
    fill(Path::roundedRect(r, radii));
}

void Context::clipToRect(const Rect& r) {
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
    // The winding rule is forced so a rectangle clips the same whatever rule was set last.
    cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(impl_->cr);
}

Rect Context::clipBoundingBox() const {
    double x0, y0, x1, y1;
    // The extents are in user space, as the bounding box of the clip.
    cairo_clip_extents(impl_->cr, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Context::Impl::gradientStops(cairo_pattern_t* p, const std::vector<GradientStop>& stops) {
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgba(p, std::clamp(s.location, 0.0, 1.0), s.color.r, s.color.g,
                                          s.color.b, s.color.a * state.alpha);
}

void Context::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                                 bool extendStart, bool extendEnd) {
    if (stops.empty()) return;
    cairo_t* cr = impl_->cr;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    impl_->gradientStops(p, stops);
    // PAD if either side extends; one-sided extension is handled by the clip below.
    cairo_pattern_set_extend(p, extendStart || extendEnd ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_save(cr);
    // `from` is the end that must not extend; the clip keeps the region from it toward and past
    // the extended end, so padding shows on one side only.
    if (extendStart != extendEnd) {
        // Keep only the half-plane on the extended side of the other end.
        double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
        if (len > 0) {
            dx /= len;
            dy /= len;
            Point from = extendEnd ? start : end;
            double sx = extendEnd ? dx : -dx, sy = extendEnd ? dy : -dy;
            // The half-plane is approximated by a region 2e5 points wide and 1e5 deep; a
            // zero-length gradient gets no clip.
            constexpr double far = 1e5;
            cairo_new_path(cr);
            cairo_move_to(cr, from.x - sy * far, from.y + sx * far);
            cairo_line_to(cr, from.x + sy * far, from.y - sx * far);
            cairo_line_to(cr, from.x + sy * far + sx * far, from.y - sx * far + sy * far);
            cairo_line_to(cr, from.x - sy * far + sx * far, from.y + sx * far + sy * far);
            cairo_close_path(cr);
            cairo_clip(cr);
        }
    }
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(p);
}

// Negative radii are raised to 0; either extend flag pads both sides, with no one-sided clip as in
// the linear case.
void Context::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter,
                                 double startRadius, Point endCenter, double endRadius,
                                 bool extendStart, bool extendEnd) {
    if (stops.empty()) return;
    cairo_pattern_t* p =
        cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                    endCenter.x, endCenter.y, std::max(0.0, endRadius));
    impl_->gradientStops(p, stops);
    cairo_pattern_set_extend(p, extendStart || extendEnd ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_save(impl_->cr);
    cairo_set_source(impl_->cr, p);
    cairo_paint(impl_->cr);
    cairo_restore(impl_->cr);
    cairo_pattern_destroy(p);
}

// The chain maps stored pixels to upright pixels, then to points, then to the destination; its
// inverse is the pattern matrix. A 200×100 pixel image at scale 2 is 100×50 points; drawn into
// 50×25 the pattern matrix scales by 4.
void Context::Impl::drawUpright(const Image& image, const Rect& dest) {
    const PixelBuffer& px = image.pixels();
    Size s = image.size();
    if (px.width <= 0 || s.width <= 0 || s.height <= 0) return;
    // Stored pixels -> upright pixels -> points -> destination.
    AffineTransform userFromPixels =
        orientationTransform(image.orientation(), px.width, px.height)
            .concat(AffineTransform::makeScale(1 / image.scale(), 1 / image.scale()))
            .concat(AffineTransform::makeScale(dest.width() / s.width, dest.height() / s.height))
            .concat(AffineTransform::makeTranslation(dest.x(), dest.y()));
    cairo_matrix_t m = internal::toCairo(userFromPixels.inverted());
    if (shrunkPastDrawing(m)) return;
    auto surface = internal::wrapPixels(px);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surface.get());
    cairo_pattern_set_matrix(p, &m);
    // PAD repeats edge pixels under filtering instead of fading to transparent, and paintIn clips
    // to the destination.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, p);
    paintIn(dest);
    cairo_pattern_destroy(p);
}

void Context::Impl::drawPiece(const Image& image, const Rect& source, const Rect& dest, bool tile) {
    double s = image.scale();
    AffineTransform pixelsFromUser =
        tile ? AffineTransform::makeTranslation(-dest.x(), -dest.y())
                   .concat(AffineTransform::makeScale(s, s))
             : AffineTransform::makeTranslation(-dest.x(), -dest.y())
                   .concat(AffineTransform::makeScale(source.width() * s / dest.width(),
                                                      source.height() * s / dest.height()));
    cairo_matrix_t m = internal::toCairo(pixelsFromUser);
    if (shrunkPastDrawing(m)) return;
    auto whole = internal::wrapPixels(image.pixels());
    // The sub-surface views the same pixels, with its origin at the source corner, so pattern
    // pixel 0 is source.x() * s.
    SurfacePtr piece(cairo_surface_create_for_rectangle(whole.get(), source.x() * s, source.y() * s,
                                                        source.width() * s, source.height() * s));
    cairo_pattern_t* p = cairo_pattern_create_for_surface(piece.get());
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, p);
    paintIn(dest);
    cairo_pattern_destroy(p);
}

void Context::drawImage(const Image& image, const Rect& destination) {
    // Negative sizes are made positive from the minimum corner, so a flipped rectangle draws
    // unflipped.
    Rect dest(destination.minX(), destination.minY(), std::abs(destination.width()),
              std::abs(destination.height()));
    if (dest.isEmpty()) return;
    if (!image.hasCapInsets()) return impl_->drawUpright(image, dest);
    // With cap insets the picture is made upright first because drawPiece ignores orientation and
    // the slices are measured on the upright picture.
    ImagePtr upright = image.orientation() == ImageOrientation::Up ? nullptr : image.upright();
    const Image& src = upright ? *upright : image;
    const auto slices = nineSlices(src.size(), src.capInsets(), dest);
    for (const auto& slice : slices) {
        // Column and row 1 are the middle bands; a corner is neither, and corners are always
        // stretched, never tiled.
        bool corner = slice.column != 1 && slice.row != 1;
        bool tile = src.resizingMode() == ImageResizingMode::Tile && !corner;
        impl_->drawPiece(src, slice.source, slice.destination, tile);
    }
}

void Context::drawImage(const Image& image, Point at) {
    // Drawn at the picture's size in points.
    drawImage(image, Rect(at, image.size()));
}

// Tiles the whole upright picture from the area's origin at one point per point.
void Context::drawTiledImage(const Image& image, const Rect& area) {
    if (area.isEmpty() || image.size().width <= 0) return;
    ImagePtr upright = image.orientation() == ImageOrientation::Up ? nullptr : image.upright();
    const Image& src = upright ? *upright : image;
    Size s = src.size();
    impl_->drawPiece(src, Rect({0, 0}, s), area, true);
}

// A given colour fills the glyph outlines in place of the layout's colours; without one the line
// is shown by Pango with its own colours. Stroking uses the state's stroke colour. With alpha
// below 1 all lines go into one group painted once, so overlapping glyphs do not darken each
// other.
void Context::drawText(const TextLayout& layout, Point origin, std::optional<Color> color) {
    const auto& m = layout.impl();
    TextDrawingMode mode = impl_->state.textMode;
    if (m.drawLines.empty() || mode == TextDrawingMode::Invisible) return;
    cairo_t* cr = impl_->cr;
    double alpha = impl_->state.alpha;
    cairo_save(cr);
    if (alpha < 1) cairo_push_group(cr);
    // A tall text (thousands of lines) draws only the lines in the clip.
    double clipTop = 0, clipBottom = 0, unused = 0;
    // Only the vertical extents are used; both horizontal values land in `unused`.
    cairo_clip_extents(cr, &unused, &clipTop, &unused, &clipBottom);
    for (std::size_t i = 0; i < m.drawLines.size(); ++i) {
        const auto& dl = m.drawLines[i];
        const Rect& frame = m.lines[i].frame;
        const double slack = frame.height();  // glyphs may reach beyond the logical box
        // A line from y 1000 to 1020 with origin.y 0 and clip bottom 900 gives 1000 − 20 = 980 >
        // 900 and is skipped.
        if (origin.y + frame.maxY() + slack < clipTop || origin.y + frame.y() - slack > clipBottom)
            continue;
        PangoLayoutLine* line = dl.line;
        if (!line) continue;
        cairo_save(cr);
        // A positive clipWidth limits the line to that width from its frame's left edge.
        if (dl.clipWidth > 0) {
            const Rect& f = m.lines[i].frame;
            cairo_rectangle(cr, origin.x + f.x(), origin.y + f.y(), dl.clipWidth, f.height());
            cairo_clip(cr);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, origin.x + dl.origin.x, origin.y + dl.origin.y);
        bool fill = mode == TextDrawingMode::Fill || mode == TextDrawingMode::FillStroke;
        bool stroke = mode == TextDrawingMode::Stroke || mode == TextDrawingMode::FillStroke;
        if (fill && !color) {
            pango_cairo_show_layout_line(cr, line);
            // Showing the line moves the current point, so it is reset to the line's origin for
            // the outline path that may follow.
            cairo_new_path(cr);
            cairo_move_to(cr, origin.x + dl.origin.x, origin.y + dl.origin.y);
        }
        if ((fill && color) || stroke) {
            pango_cairo_layout_line_path(cr, line);
            if (fill && color) {
                // The colour's alpha is not multiplied by the state alpha here because the group
                // applies it.
                cairo_set_source_rgba(cr, color->r, color->g, color->b, color->a);
                stroke ? cairo_fill_preserve(cr) : cairo_fill(cr);
            }
            if (stroke) {
                Color c = impl_->state.stroke;
                cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
                cairo_stroke(cr);
            }
        }
        cairo_restore(cr);
    }
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void Context::beginGroup() {
    // Drawing goes into an offscreen group; cairo_push_group also saves Cairo's state. The alpha
    // is reset to 1 so the contents are drawn fully and the alpha is applied once at endGroup.
    cairo_push_group(impl_->cr);
    impl_->groups.push_back(impl_->state);
    impl_->state.alpha = 1;
}

void Context::endGroup(double alpha) {
    if (impl_->groups.empty()) return;
    // The outer state is restored first, so its alpha multiplies the group's: 0.5 inside an outer
    // 0.8 paints at 0.4. An end without a begin is ignored and NaN counts as 1.
    impl_->state = impl_->groups.back();
    impl_->groups.pop_back();
    cairo_pop_group_to_source(impl_->cr);
    cairo_paint_with_alpha(impl_->cr,
                           std::clamp(finite(alpha) ? alpha : 1, 0.0, 1.0) * impl_->state.alpha);
}

// Bitmap surfaces.

struct BitmapSurface::Impl {
    // The owned image surface, the points-to-pixels scale, and the one context made on demand.
    SurfacePtr surface;
    double scale = 1;
    std::unique_ptr<Context> context;
};

BitmapSurface::BitmapSurface(int pixelWidth, int pixelHeight, double scale)
    : impl_(std::make_unique<Impl>()) {
    // Sides are clamped to 1…32767, so a zero or negative size gives a 1×1 surface; an invalid
    // scale becomes 1.
    constexpr int kMaxSide = 32767;  // the largest image surface Cairo makes
    impl_->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                                    std::clamp(pixelWidth, 1, kMaxSide),
                                                    std::clamp(pixelHeight, 1, kMaxSide)));
    impl_->scale = finite(scale) && scale > 0 ? scale : 1;
}

BitmapSurface BitmapSurface::forSize(Size points, double scale) {
    if (!(scale > 0) || !finite(scale)) scale = 1;
    auto side = [scale](double v) {
        // The epsilon keeps a product such as 100.0000000001 from gaining a pixel; 10.25 points at
        // scale 2 is 20.5 and gives 21. Negative or non-finite sizes give 0, which the constructor
        // raises to 1.
        double px = std::ceil(std::max(0.0, finite(v) ? v : 0) * scale - 1e-9);
        return static_cast<int>(std::min(px, 32767.0));
    };
    return BitmapSurface(side(points.width), side(points.height), scale);
}

BitmapSurface::~BitmapSurface() = default;
BitmapSurface::BitmapSurface(BitmapSurface&&) noexcept = default;
BitmapSurface& BitmapSurface::operator=(BitmapSurface&&) noexcept = default;

int BitmapSurface::pixelWidth() const {
    return cairo_image_surface_get_width(impl_->surface.get());
}
int BitmapSurface::pixelHeight() const {
    return cairo_image_surface_get_height(impl_->surface.get());
}
double BitmapSurface::scale() const {
    return impl_->scale;
}
Size BitmapSurface::size() const {
    // The size in points may exceed the requested one because pixel counts are rounded up.
    return {pixelWidth() / impl_->scale, pixelHeight() / impl_->scale};
}

Context& BitmapSurface::context() {
    // Created on the first call with user space scaled so one unit is one point; later calls
    // return the same context.
    if (!impl_->context) {
        cairo_t* cr = cairo_create(impl_->surface.get());
        cairo_scale(cr, impl_->scale, impl_->scale);
        impl_->context = std::make_unique<Context>(std::make_unique<Context::Impl>(cr));
    }
    return *impl_->context;
}

bool BitmapSurface::isDrawable() const {
    if (cairo_surface_status(impl_->surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    // Cairo errors are sticky, so a failed surface or a context in an error state means nothing
    // more can be drawn.
    return !impl_->context || cairo_status(impl_->context->impl().cr) == CAIRO_STATUS_SUCCESS;
}

const std::uint8_t* BitmapSurface::data() const {
    // Flushing puts pending drawing into memory before the bytes are read.
    cairo_surface_flush(impl_->surface.get());
    return cairo_image_surface_get_data(impl_->surface.get());
}

int BitmapSurface::stride() const {
    return cairo_image_surface_get_stride(impl_->surface.get());
}

Color BitmapSurface::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    const std::uint8_t* row = data() + static_cast<std::ptrdiff_t>(y) * stride();
    std::uint32_t word;
    std::memcpy(&word, row + x * 4, 4);
    std::uint8_t c[4];
    // internal::unpack splits the stored word into four bytes, used below as red, green, blue and
    // alpha.
    internal::unpack(word, c);
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3] / 255.0};
}

void BitmapSurface::clear(const Color& color) {
    // A separate cairo_t with SOURCE replaces every pixel, ignoring the context's clip, transform
    // and alpha.
    cairo_t* cr = cairo_create(impl_->surface.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
    cairo_destroy(cr);
}

ImagePtr BitmapSurface::makeImage() const {
    PixelBuffer out(pixelWidth(), pixelHeight());
    const std::uint8_t* src = data();
    // Rows are copied one by one because the surface stride can exceed width × 4 bytes, while the
    // buffer's rows are exactly `width` pixels.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width,
                    src + static_cast<std::ptrdiff_t>(y) * stride(),
                    static_cast<std::size_t>(out.width) * 4);
    return Image::fromPixels(std::move(out), impl_->scale);
}

std::optional<std::vector<std::uint8_t>> BitmapSurface::pngData() const {
    // Encodes a fresh copy of the pixels made by makeImage.
    return makeImage()->pngData();
}

bool BitmapSurface::writePng(const std::string& path) const {
    return makeImage()->writePng(path);
}

namespace internal {

// The context lives in the inner scope and destroys the cairo_t before the flush, so all drawing
// is in the buffer when this returns; an empty `draw` draws nothing.
void drawOnPixels(PixelBuffer& pixels, double scale, const std::function<void(Context&)>& draw) {
    auto surface = wrapPixels(pixels);
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    {
        Context context(std::make_unique<Context::Impl>(cr));
        if (draw) draw(context);
    }
    cairo_surface_flush(surface.get());
}

}  // namespace internal

}  // namespace gfx
