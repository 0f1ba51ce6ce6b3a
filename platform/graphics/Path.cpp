/*
 * Builds vector paths as a list of elements and tracks the current point and the start of the
 * subpath, so closePath can return to that start. Arcs are stored as arcs with a centre, radius,
 * angles and direction. transformed() rebuilds the path through the same builders and turns each
 * arc into cubic curves of at most a quarter turn. flatten() relies on that to sample every curve
 * into line segments, and contains() runs a crossing test over those polygons. bounds() works on
 * the stored elements directly, using control points and the extremes of each arc.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gfx {

namespace {

// One full turn, used to bring an end angle onto the drawing side of the start.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kKappa = 0.5522847498307936;  // control distance of a quarter circle

// End angle after the platform's normalisation: it moves by whole turns until it
// lies on the drawing side of the start.
double sweepEnd(double start, double end, bool clockwise) {
    // Example: start 0, end −π/2, clockwise gives an end of 3π/2, a three-quarter sweep. An end
    // equal to the start leaves a sweep of zero.
    if (clockwise)
        while (end < start) end += kTwoPi;
    else
        while (end > start) end -= kTwoPi;
    return end;
}

Point onCircle(Point c, double r, double a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Cubic pieces of at most a quarter turn each; returns (c1, c2, end) triples.
std::vector<std::array<Point, 3>> arcToCurves(const Path::Element& e) {
    // A piece count taken from the sweep gives each cubic at most π/2. The epsilon keeps an exact
    // quarter turn at 1 piece, and a sweep of 3π/2 gives 3.
    std::vector<std::array<Point, 3>> out;
    double a0 = e.startAngle, a1 = sweepEnd(e.startAngle, e.endAngle, e.clockwise);
    double total = a1 - a0;
    int pieces =
        std::max(1, static_cast<int>(std::ceil(std::abs(total) / (std::numbers::pi / 2) - 1e-9)));
    double step = total / pieces;
    // k = 4/3·tan(step/4) is the usual control length per unit radius for a circular cubic; a
    // quarter step gives about 0.5523, the same as kKappa. A negative step makes k negative, which
    // turns the tangents for anticlockwise arcs.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double s = a0 + i * step, t = s + step;
        Point p0 = onCircle(e.p[0], e.radius, s), p3 = onCircle(e.p[0], e.radius, t);
        // Controls lie along the tangent (−sin, cos) at each end, pushed forward from p0 and
        // backward from p3.
        Point c1{p0.x - k * e.radius * std::sin(s), p0.y + k * e.radius * std::cos(s)};
        Point c2{p3.x + k * e.radius * std::sin(t), p3.y - k * e.radius * std::cos(t)};
        out.push_back({c1, c2, p3});
    }
    return out;
}

// A cubic bezier in Bernstein form, evaluated at t from 0 to 1.
Point bezier(Point p0, Point c1, Point c2, Point p3, double t) {
    double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y};
}

}  // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
    return roundedRect(r, CornerRadii::all(radius));
}

Path Path::roundedRect(const Rect& r, const CornerRadii& radii) {
    Path p;
    p.addRoundedRect(r, radii);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({Op::Move, {p}});
    // Each move starts a new subpath, so a later closePath returns here.
    current_ = subpathStart_ = p;
}

void Path::lineTo(Point p) {
    // A line on an empty path becomes a move, so the path always starts with a point.
    if (elements_.empty()) return moveTo(p);
    elements_.push_back({Op::Line, {p}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    // On an empty path, the first control point becomes the start.
    if (elements_.empty()) moveTo(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
}

void Path::quadCurveTo(Point c, Point end) {
    // Turns the quadratic into a cubic whose controls lie two thirds of the way from each end
    // towards c, starting from the current point.
    Point p0 = current_;
    curveTo({p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)},
            {end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)}, end);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Element e{Op::Arc, {center}};
    e.radius = radius;
    e.startAngle = startAngle;
    e.endAngle = endAngle;
    e.clockwise = clockwise;
    Point start = onCircle(center, radius, startAngle);
    // An arc on an empty path adds no Move; its start becomes the subpath start. On a non-empty
    // path the subpath start is left as it was.
    if (elements_.empty()) subpathStart_ = start;
    elements_.push_back(e);
    // The current point is the arc's end after the sweep is normalised.
    current_ = onCircle(center, radius, sweepEnd(startAngle, endAngle, clockwise));
}

void Path::closePath() {
    // Ignored on an empty path, so a path never starts with Close.
    if (elements_.empty()) return;
    elements_.push_back({Op::Close, {}});
    current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
    // Traced top-left, top-right, bottom-right, bottom-left, which is clockwise on screen.
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closePath();
}

void Path::addEllipse(const Rect& r) {
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    double kx = kKappa * rx, ky = kKappa * ry;
    // Four cubic quarters starting at the right midpoint and passing through the bottom first,
    // which is clockwise on screen. The ellipse is closed back at the start.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closePath();
}

void Path::addRoundedRect(const Rect& r, const CornerRadii& radii) {
    // A negative width or height makes the limit negative, and max with 0 then cuts every radius
    // to 0. Example: a 100×40 rect with radius 30 uses 20.
    double limit = std::min(r.width(), r.height()) / 2;
    auto fit = [&](double v) { return std::clamp(v, 0.0, std::max(0.0, limit)); };
    double tl = fit(radii.topLeft), tr = fit(radii.topRight), br = fit(radii.bottomRight),
           bl = fit(radii.bottomLeft);
    constexpr double h = std::numbers::pi / 2;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    moveTo({x0 + tl, y0});
    lineTo({x1 - tr, y0});
    // Each arc starts exactly where the previous lineTo ended, so no move is needed. A zero radius
    // skips the arc, and the next line goes through the sharp corner.
    if (tr > 0) addArc({x1 - tr, y0 + tr}, tr, -h, 0, true);
    lineTo({x1, y1 - br});
    if (br > 0) addArc({x1 - br, y1 - br}, br, 0, h, true);
    lineTo({x0 + bl, y1});
    if (bl > 0) addArc({x0 + bl, y1 - bl}, bl, h, 2 * h, true);
    lineTo({x0, y0 + tl});
    if (tl > 0) addArc({x0 + tl, y0 + tl}, tl, 2 * h, 3 * h, true);
    closePath();
}

void Path::append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // Takes the other path's current point and subpath start only when it adds elements; an empty
    // other path leaves both alone.
    if (!other.elements_.empty()) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
    }
}

Path Path::transformed(const AffineTransform& t) const {
    Path out;
    // Rebuilds the path through the public builders, so the result follows the same rules for
    // empty paths and current points.
    for (const auto& e : elements_) {
        switch (e.op) {
            case Op::Move:
                out.moveTo(t.apply(e.p[0]));
                break;
            case Op::Line:
                out.lineTo(t.apply(e.p[0]));
                break;
            case Op::Curve:
                out.curveTo(t.apply(e.p[0]), t.apply(e.p[1]), t.apply(e.p[2]));
                break;
            case Op::Arc: {
                // The arc's start is joined by a line, or by a move on an empty output, and the
                // curves follow. Because an affine map keeps beziers as beziers, the output holds
                // no Arc elements.
                Point start = t.apply(onCircle(e.p[0], e.radius, e.startAngle));
                if (out.elements_.empty())
                    out.moveTo(start);
                else
                    out.lineTo(start);
                for (const auto& c : arcToCurves(e))
                    out.curveTo(t.apply(c[0]), t.apply(c[1]), t.apply(c[2]));
                break;
            }
            case Op::Close:
                out.closePath();
                break;
        }
    }
    return out;
}

namespace {

// The path as closed polygons, curves cut into short lines.
std::vector<std::vector<Point>> flatten(const Path& path) {
    std::vector<std::vector<Point>> polys;
    Point cur;
    // Starts a polygon at the current point when an edge arrives before any polygon exists.
    auto ensure = [&]() {
        if (polys.empty()) polys.push_back({cur});
    };
    const Path plain = path.transformed(AffineTransform::identity());  // arcs as curves
    for (const auto& e : plain.elements()) {
        switch (e.op) {
            case Path::Op::Move:
                polys.push_back({e.p[0]});
                cur = e.p[0];
                break;
            case Path::Op::Line:
                ensure();
                polys.back().push_back(e.p[0]);
                cur = e.p[0];
                break;
            case Path::Op::Curve:
                ensure();
                // Each curve adds 16 evenly spaced samples in t after its start, ending at its end
                // point.
                for (int i = 1; i <= 16; ++i)
                    polys.back().push_back(bezier(cur, e.p[0], e.p[1], e.p[2], i / 16.0));
                cur = e.p[2];
                break;
            case Path::Op::Close:
                // Starts a new polygon at the closed subpath's start, so the edges that follow
                // continue from there. The wrap-around in contains closes each polygon.
                if (!polys.empty()) {
                    cur = polys.back().front();
                    polys.push_back({cur});
                }
                break;
            case Path::Op::Arc:
                break;  // gone after transformed()
        }
    }
    return polys;
}

}  // namespace

// Starts the box at the first point seen, since zeros would drag an off-origin path's box towards
// the origin. A path with no points gives Rect().
Rect Path::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
        }
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    for (const auto& e : elements_) {
        switch (e.op) {
            case Op::Move:
            case Op::Line:
                add(e.p[0]);
                break;
            case Op::Curve:
                // All control points are included, so the box can be larger than the drawn curve.
                add(e.p[0]);
                add(e.p[1]);
                add(e.p[2]);
                break;
            case Op::Arc: {
                double a0 = e.startAngle, a1 = sweepEnd(e.startAngle, e.endAngle, e.clockwise);
                add(onCircle(e.p[0], e.radius, a0));
                add(onCircle(e.p[0], e.radius, a1));
                // Adds every multiple of π/2 strictly inside the sweep, which are the circle's
                // axis extremes. Example: a sweep from 0 to π adds π/2, the bottom point.
                double lo = std::min(a0, a1), hi = std::max(a0, a1);
                for (double q = std::ceil(lo / (std::numbers::pi / 2)) * (std::numbers::pi / 2);
                     q < hi; q += std::numbers::pi / 2)
                    add(onCircle(e.p[0], e.radius, q));
                break;
            }
            case Op::Close:
                break;
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

bool Path::contains(Point p, FillRule rule) const {
    int winding = 0, crossings = 0;
    // Counts the flattened edges that cross a ray to the right of p. With the half-open test, an
    // edge meeting the ray at a shared vertex counts once.
    for (const auto& poly : flatten(*this)) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            Point a = poly[i], b = poly[(i + 1) % poly.size()];
            if ((a.y <= p.y) == (b.y <= p.y)) continue;
            double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > p.x) {
                ++crossings;
                // Edges going down the screen, with y increasing, add 1 and edges going up
                // subtract 1. Winding fills when the sum is non-zero; EvenOdd fills when the
                // crossing count is odd.
                winding += b.y > a.y ? 1 : -1;
            }
        }
    }
    return rule == FillRule::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

}  // namespace gfx
