/*
 * Value types for points, sizes, insets, rectangles and affine transforms in the platform's
 * conventions. Rect edge accessors normalise negative widths and heights through min and max, so
 * containment, intersection and union work on flipped rectangles, while isEmpty treats any
 * non-positive side as empty. AffineTransform composes with concat, and its operand order decides
 * which transform acts first. The scaled, translated and rotated helpers put their step in front,
 * so it acts before the existing transform. Rect::apply maps a rectangle through a transform and
 * returns the axis-aligned bounding box.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace gfx {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
    EdgeInsets operator+(const EdgeInsets& o) const {
        return {top + o.top, left + o.left, bottom + o.bottom, right + o.right};
    }
    EdgeInsets operator-(const EdgeInsets& o) const {
        return {top - o.top, left - o.left, bottom - o.bottom, right - o.right};
    }
    EdgeInsets operator-() const { return {-top, -left, -bottom, -right}; }
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // With a negative width the origin is the right edge: Rect(10, 0, -4, 1) has minX 6 and maxX
    // 10. midX uses the raw values, giving 10 + -4/2 = 8, which still lies in the middle.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    // Any side that is zero or negative counts as empty, so a flipped rectangle reports empty even
    // though its min and max edges span an area.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // The test is half-open: min edges are inside and max edges are not, so Rect(0, 0, 10, 10)
    // contains (0, 0) but not (10, 5).
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Grows (negative) or shrinks (positive) each side, as CGRectInset does.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                size.height - e.top - e.bottom};
    }
    Rect intersection(const Rect& o) const {
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Rectangles that only touch overlap with zero width or height, so they also get the
        // default empty rect at (0, 0) rather than a rect on the shared edge.
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    Rect unionWith(const Rect& o) const {
        // An empty rectangle is ignored rather than stretching the union toward its origin.
        // Because isEmpty includes negative sizes, a flipped rectangle is dropped too.
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool operator==(const Rect&) const = default;
};

// Affine transform in the platform's layout: [a b 0; c d 0; tx ty 1],
// applied to row vectors: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, which isIdentity compares against exactly, so any rounding
    // residue, for example from a full rotation, makes a transform non-identity.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform makeRotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    bool isIdentity() const { return *this == AffineTransform{}; }
    // t1.concat(t2): first this, then t2.
    AffineTransform concat(const AffineTransform& t2) const {
        // This is the matrix product this × t2 in the row-vector layout above. Example:
        // makeTranslation(10, 0).concat(makeScale(2, 2)) maps (0, 0) to (20, 0), because the point
        // is moved first and the move is then doubled.
        return {a * t2.a + b * t2.c, a * t2.b + b * t2.d,           c * t2.a + d * t2.c,
                c * t2.b + d * t2.d, tx * t2.a + ty * t2.c + t2.tx, tx * t2.b + ty * t2.d + t2.ty};
    }
    // Same meaning as the platform's CGAffineTransformScale(t, ...): the scale applies first.
    AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform translated(double x, double y) const {
        // As with scaled, the translation acts before this transform, so its offsets are in this
        // transform's input space.
        return makeTranslation(x, y).concat(*this);
    }
    AffineTransform rotated(double radians) const { return makeRotation(radians).concat(*this); }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        if (det == 0) return *this;  // the platform returns a non-invertible transform unchanged
        // The linear part is the 2×2 inverse divided by the determinant. The translation is solved
        // so that t.concat(t.inverted()) is the identity up to rounding; a pure translation by
        // (tx, ty) inverts to (-tx, -ty).
        return {
            d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Sizes are treated as vectors: the linear part applies but tx and ty do not. The result can
    // have negative sides, for example under makeScale(-1, 1).
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        // Corners come from minX, maxX, minY and maxY, so a flipped input rectangle is mapped like
        // its normalised form.
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        // Example: makeRotation(π/2) sends the corners of Rect(0, 0, 2, 1) to (0, 0), (0, 2), (-1,
        // 0) and (-1, 2), so the result is Rect(-1, 0, 1, 2) up to rounding.
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool operator==(const AffineTransform&) const = default;
};

}  // namespace gfx
