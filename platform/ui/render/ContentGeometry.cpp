/*
 * Places content of a given size inside bounds according to a content mode. Stretch and redraw
 * modes return the bounds unchanged. The aspect modes scale both axes by the smaller (fit) or
 * larger (fill) bounds-to-content ratio and centre the result. Every other mode keeps the
 * content's size, starts it centred, and then moves x and y in two separate switches. Content with
 * no width or height returns the bounds.
 */
#include "platform/ui/render/ContentGeometry.h"

#include <algorithm>

namespace ui {

gfx::Rect contentRect(ContentMode mode, gfx::Size content, const gfx::Rect& bounds) {
    const double w = content.width, h = content.height;
    if (w <= 0 || h <= 0) return bounds;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return bounds;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            const double sx = bounds.width() / w, sy = bounds.height() / h;
            // For content 100×50 in 200×200 bounds, sx = 2 and sy = 4. Fit uses s = 2, giving
            // 200×100 centred vertically; fill uses s = 4, giving 400×200, which overflows left
            // and right.
            const double s =
                mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return {bounds.midX() - w * s / 2, bounds.midY() - h * s / 2, w * s, h * s};
        }
        default:
            break;
    }
    // Kept at its size: place it horizontally and vertically by the mode.
    double x = bounds.midX() - w / 2, y = bounds.midY() - h / 2;
    // Modes not listed here, such as Top and Bottom, keep the centred x.
    switch (mode) {
        case ContentMode::Left:
        case ContentMode::TopLeft:
        case ContentMode::BottomLeft:
            x = bounds.x();
            break;
        case ContentMode::Right:
        case ContentMode::TopRight:
        case ContentMode::BottomRight:
            x = bounds.maxX() - w;
            break;
        default:
            break;
    }
    // Left and Right reach the default here and keep the centred y, so a side mode centres on the
    // other axis.
    switch (mode) {
        case ContentMode::Top:
        case ContentMode::TopLeft:
        case ContentMode::TopRight:
            y = bounds.y();
            break;
        case ContentMode::Bottom:
        case ContentMode::BottomLeft:
        case ContentMode::BottomRight:
            y = bounds.maxY() - h;
            break;
        default:
            break;
    }
    return {x, y, w, h};
}

}  // namespace ui
