#pragma once

// Private to the graphics folder: Cairo views of our pixel buffers.

#include <cairo.h>

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"

namespace gfx::internal {

struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// A surface over the buffer's pixels, without copying; for reading only unless the
// buffer is the caller's own.
inline SurfacePtr wrapPixels(const PixelBuffer& pixels) {
    return SurfacePtr(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.pixels.data())),
        CAIRO_FORMAT_ARGB32, pixels.width, pixels.height, pixels.width * 4));
}

// Draws straight onto the buffer's pixels through a context whose user space
// is in points at the scale; the buffer is the picture, with no copy.
void drawOnPixels(PixelBuffer& pixels, double scale, const std::function<void(Context&)>& draw);

inline cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

inline AffineTransform fromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

}  // namespace gfx::internal
