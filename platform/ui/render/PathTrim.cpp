/*
 * Cuts a path down to fractions of its length. It flattens the path into polylines with
 * flattenPath(path, 0.5) and sums their total length. It then walks the segments again with a
 * running offset, emitting only the parts between start·total and end·total. A segment that
 * crosses a cut is split by linear interpolation, and each polyline that shows begins its own
 * subpath.
 */
#include "platform/ui/render/PathTrim.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/BezierPath.h"

namespace ui {

using gfx::Path;
using gfx::Point;

namespace {

double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

Path trimPath(const Path& path, double start, double end) {
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    Path out;
    // This also returns an empty path when a NaN passes through clamp, since every comparison with
    // it is false.
    if (!(start < end)) return out;
    const auto lines = flattenPath(path, 0.5);
    double total = 0;
    for (const auto& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i) total += distance(line[i - 1], line[i]);
    // A path made only of points has no length to trim and yields nothing.
    if (total <= 0) return out;
    const double from = start * total, to = end * total;
    double offset = 0;  // length before the current segment
    for (const auto& line : lines) {
        const double lineStart = offset;
        // drawing resets for each polyline, so each gets its own moveTo.
        bool drawing = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Point a = line[i - 1], b = line[i];
            const double len = distance(a, b);
            const double s0 = offset, s1 = offset + len;
            offset = s1;
            // Segments wholly outside the range are skipped, and zero-length ones too, which also
            // keeps len out of the divisions below.
            if (s1 < from || s0 > to || len <= 0) continue;
            // For a segment with s0 = 10 and len 20, from = 15 cuts it at t = 0.25.
            const Point p0 = s0 >= from ? a : lerp(a, b, (from - s0) / len);
            const Point p1 = s1 <= to ? b : lerp(a, b, (to - s0) / len);
            if (!drawing) {
                out.moveTo(p0);
                drawing = true;
            }
            out.lineTo(p1);
        }
        // A whole closed subpath keeps its join where it starts.
        const bool closed = line.size() > 2 && line.front() == line.back();
        // A closed polyline is closed again only when all of it lies within the range; a partial
        // piece stays open.
        if (drawing && closed && lineStart >= from && offset <= to) out.closePath();
    }
    return out;
}

}  // namespace ui
