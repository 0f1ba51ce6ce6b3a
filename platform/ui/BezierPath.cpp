/*
 * Wraps gfx::Path builders as BezierPath factories and turns paths into polylines for measuring.
 * flattenPath walks the path's elements with a pen position, starting a new polyline at each move
 * and after each close, and cuts curves and arcs into pieces by length. pathLength and
 * pointAlongPath both flatten at a step of 0.5 and measure the resulting segments.
 */
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

using gfx::Point;
using gfx::Rect;

BezierPath BezierPath::rect(const Rect& r) {
    return BezierPath(gfx::Path::rect(r));
}

BezierPath BezierPath::ovalInRect(const Rect& r) {
    return BezierPath(gfx::Path::ellipse(r));
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius) {
    return BezierPath(gfx::Path::roundedRect(r, cornerRadius));
}

BezierPath BezierPath::roundedRect(const Rect& r, unsigned corners, gfx::Size radii) {
    // The corner shape is circular here; the smaller radius keeps it inside.
    return BezierPath(gfx::Path::roundedRect(
        r, gfx::CornerRadii::corners(corners, std::min(radii.width, radii.height))));
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle,
                           bool clockwise) {
    BezierPath p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

BezierPath BezierPath::applying(const gfx::AffineTransform& t) const {
    // Copying first keeps the stroke settings (width, cap, join, fill rule); only the outline is
    // transformed.
    BezierPath out = *this;
    out.path_ = path_.transformed(t);
    return out;
}

namespace {

Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
double dist(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

std::vector<std::vector<Point>> flattenPath(const gfx::Path& path, double step) {
    using Op = gfx::Path::Op;
    std::vector<std::vector<Point>> out;
    Point cur;
    // Always at least one piece, so zero-length parts still emit a point. For example, a length of
    // 2.3 at step 1 gives ceil(2.3) = 3 pieces.
    auto pieces = [&](double len) { return std::max(1, static_cast<int>(std::ceil(len / step))); };
    auto open = [&](Point p) {
        // Starts a polyline at the pen only when none is open, so a Line right after a Move
        // extends the Move's polyline.
        if (out.empty() || out.back().empty()) out.push_back({p});
    };
    for (const auto& e : path.elements()) {
        switch (e.op) {
            case Op::Move:
                out.push_back({e.p[0]});
                cur = e.p[0];
                break;
            case Op::Line:
                open(cur);
                out.back().push_back(e.p[0]);
                cur = e.p[0];
                break;
            case Op::Curve: {
                open(cur);
                // The control polygon is never shorter than the curve, so the pieces come out at
                // most about step long. For example, legs of 10 + 5 + 10 = 25 at step 1 give 25
                // pieces.
                const int n =
                    pieces(dist(cur, e.p[0]) + dist(e.p[0], e.p[1]) + dist(e.p[1], e.p[2]));
                for (int i = 1; i <= n; ++i) {
                    const double t = static_cast<double>(i) / n;
                    // De Casteljau evaluation at t. i starts at 1 because the point at t = 0 is
                    // the pen, which is already in the polyline.
                    Point a = lerp(cur, e.p[0], t), b = lerp(e.p[0], e.p[1], t),
                          c = lerp(e.p[1], e.p[2], t);
                    out.back().push_back(lerp(lerp(a, b, t), lerp(b, c, t), t));
                }
                cur = e.p[2];
                break;
            }
            case Op::Arc: {
                // Forces the sweep's sign to the direction: non-negative when clockwise,
                // non-positive otherwise. For example, start 0 and end −π/2 clockwise gives −π/2 +
                // 2π = 3π/2. Equal angles keep a sweep of 0.
                double sweep = e.endAngle - e.startAngle;
                const double full = 2 * std::numbers::pi;
                if (e.clockwise) {
                    while (sweep < 0) sweep += full;
                } else {
                    while (sweep > 0) sweep -= full;
                }
                const Point c = e.p[0];
                const Point first{c.x + e.radius * std::cos(e.startAngle),
                                  c.y + e.radius * std::sin(e.startAngle)};
                // The arc's first point either opens a polyline or joins the open one with a
                // straight segment from the pen.
                if (out.empty() || out.back().empty())
                    out.push_back({first});
                else
                    out.back().push_back(first);
                // The arc length is |sweep| × radius. For example, radius 10 and sweep π/2 gives
                // about 15.7, which is 16 pieces at step 1.
                const int n = pieces(std::abs(sweep) * e.radius);
                for (int i = 1; i <= n; ++i) {
                    const double a = e.startAngle + sweep * i / n;
                    out.back().push_back(
                        {c.x + e.radius * std::cos(a), c.y + e.radius * std::sin(a)});
                }
                cur = out.back().back();
                break;
            }
            case Op::Close:
                if (!out.empty() && !out.back().empty()) {
                    // Repeats the first point so the loop is closed, and moves the pen back to the
                    // sub-path's start.
                    out.back().push_back(out.back().front());
                    cur = out.back().front();
                }
                // The empty polyline marks that the next drawing element must open a new one.
                // Leftover markers are erased below.
                out.emplace_back();
                break;
        }
    }
    // Drops the empty markers and lone move points, so a path made only of moves flattens to
    // nothing.
    std::erase_if(out, [](const auto& poly) { return poly.size() < 2; });
    return out;
}

double pathLength(const gfx::Path& path) {
    double total = 0;
    for (const auto& poly : flattenPath(path, 0.5))
        for (std::size_t i = 0; i + 1 < poly.size(); ++i) total += dist(poly[i], poly[i + 1]);
    return total;
}

Point pointAlongPath(const gfx::Path& path, double fraction) {
    std::vector<Point> pts;
    // All sub-paths are joined into one list, so here the jump from one sub-path's end to the next
    // one's start is counted as length.
    for (auto& poly : flattenPath(path, 0.5)) pts.insert(pts.end(), poly.begin(), poly.end());
    // With nothing drawable, the result is the path's current point.
    if (pts.empty()) return path.currentPoint();
    double total = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) total += dist(pts[i], pts[i + 1]);
    // For example, a total of 100 and a fraction of 0.25 give 25. The loop then subtracts segment
    // lengths until what remains falls inside one segment.
    double want = std::clamp(fraction, 0.0, 1.0) * total;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double seg = dist(pts[i], pts[i + 1]);
        // The seg > 0 check skips zero-length segments from repeated points, so want / seg never
        // divides by zero.
        if (want <= seg && seg > 0) return lerp(pts[i], pts[i + 1], want / seg);
        want -= seg;
    }
    // Reached when rounding leaves want slightly past the last segment.
    return pts.back();
}

}  // namespace ui
