#pragma once

#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"

namespace ui {

// A path with the stroke settings that go with it, as views draw and shape
// layers show it. The outline itself is a gfx::Path.
class BezierPath {
  public:
    BezierPath() = default;
    explicit BezierPath(gfx::Path path) : path_(std::move(path)) {}
    static BezierPath rect(const gfx::Rect& r);
    static BezierPath ovalInRect(const gfx::Rect& r);
    static BezierPath roundedRect(const gfx::Rect& r, double cornerRadius);
    static BezierPath roundedRect(const gfx::Rect& r, unsigned corners, gfx::Size radii);
    static BezierPath arc(gfx::Point center, double radius, double startAngle, double endAngle,
                          bool clockwise);

    void moveTo(gfx::Point p) { path_.moveTo(p); }
    void addLineTo(gfx::Point p) { path_.lineTo(p); }
    void addQuadCurveTo(gfx::Point p, gfx::Point control) { path_.quadCurveTo(control, p); }
    void addCurveTo(gfx::Point p, gfx::Point control1, gfx::Point control2) {
        path_.curveTo(control1, control2, p);
    }
    void addArc(gfx::Point center, double radius, double startAngle, double endAngle,
                bool clockwise) {
        path_.addArc(center, radius, startAngle, endAngle, clockwise);
    }
    void closePath() { path_.closePath(); }
    void appendPath(const BezierPath& other) { path_.append(other.path_); }
    void removeAllPoints() { path_ = gfx::Path(); }

    const gfx::Path& cgPath() const { return path_; }
    bool isEmpty() const { return path_.empty(); }
    gfx::Point currentPoint() const { return path_.currentPoint(); }
    gfx::Rect bounds() const { return path_.bounds(); }
    bool containsPoint(gfx::Point p) const {
        return path_.contains(
            p, usesEvenOddFillRule ? gfx::FillRule::EvenOdd : gfx::FillRule::Winding);
    }
    BezierPath applying(const gfx::AffineTransform& t) const;

    double lineWidth = 1.0;
    gfx::LineCap lineCapStyle = gfx::LineCap::Butt;
    gfx::LineJoin lineJoinStyle = gfx::LineJoin::Miter;
    bool usesEvenOddFillRule = false;

    bool operator==(const BezierPath&) const = default;

  private:
    gfx::Path path_;
};

// Sub-paths as polylines, curves and arcs cut into pieces of about `step`
// points: for stroke lengths (strokeEnd) and motion along a path.
std::vector<std::vector<gfx::Point>> flattenPath(const gfx::Path& path, double step = 1.0);
double pathLength(const gfx::Path& path);
// The point a fraction 0…1 of the way along the path, by length.
gfx::Point pointAlongPath(const gfx::Path& path, double fraction);

}  // namespace ui
