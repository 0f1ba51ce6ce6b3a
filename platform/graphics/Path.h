#pragma once

#include <vector>

#include "platform/graphics/Geometry.h"

namespace gfx {

// Corners of a rectangle, as a mask (values of the platform's rect-corner bits).
enum RectCorner : unsigned {
    TopLeft = 1u << 0,
    TopRight = 1u << 1,
    BottomLeft = 1u << 2,
    BottomRight = 1u << 3,
    AllCorners = 0xFu,
};

struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    static CornerRadii all(double r) { return {r, r, r, r}; }
    static CornerRadii corners(unsigned mask, double r) {
        return {mask & TopLeft ? r : 0, mask & TopRight ? r : 0, mask & BottomRight ? r : 0,
                mask & BottomLeft ? r : 0};
    }
    bool operator==(const CornerRadii&) const = default;
};

enum class FillRule { Winding, EvenOdd };

// A vector path in points (the bezier path of views and shape layers). Arcs are kept
// as arcs; angles in radians, y grows downwards, "clockwise" as seen on screen.
class Path {
  public:
    enum class Op { Move, Line, Curve, Arc, Close };
    struct Element {
        Op op;
        Point p[3];  // Move/Line: p[0]; Curve: controls p[0], p[1], end p[2]; Arc: centre p[0]
        double radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = true;
        bool operator==(const Element&) const = default;
    };

    Path() = default;
    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    static Path roundedRect(const Rect& r, double radius);
    static Path roundedRect(const Rect& r, const CornerRadii& radii);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void closePath();
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // Radii larger than half a side are cut to fit, as the platform does.
    void addRoundedRect(const Rect& r, const CornerRadii& radii);
    void append(const Path& other);

    bool empty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    const std::vector<Element>& elements() const { return elements_; }
    Path transformed(const AffineTransform& t) const;
    // Bounding box of the points and arcs' extremes (control points included).
    Rect bounds() const;
    bool contains(Point p, FillRule rule = FillRule::Winding) const;

    bool operator==(const Path&) const = default;

  private:
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
};

}  // namespace gfx
