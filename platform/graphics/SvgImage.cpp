/*
 * Loads an SVG file with librsvg and renders it with cairo into a new PixelBuffer at the requested
 * point size and scale. Without a size, the document's intrinsic size in pixels is used. The
 * buffer becomes an Image at that scale. Any failure to load, size, allocate or render gives null.
 */
#include "platform/graphics/SvgImage.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <utility>

#include "platform/graphics/internal/CairoSupport.h"

namespace gfx {

namespace {

// Deleter that releases the librsvg handle through GObject reference counting.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

ImagePtr imageFromSvgFile(const std::string& path, std::optional<Size> size, double scale) {
    if (scale <= 0) scale = 1;
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, ObjectUnref> handle(
        rsvg_handle_new_from_file(path.c_str(), &error));
    if (!handle) {
        if (error) g_error_free(error);
        return nullptr;
    }
    if (!size) {
        double w = 0, h = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) return nullptr;
        size = Size{w, h};
    }
    const double pw = std::ceil(size->width * scale - 1e-9);
    const double ph = std::ceil(size->height * scale - 1e-9);
    // Rejects sizes below one pixel and pixel counts above kMaxPixels before any memory is
    // allocated.
    if (pw < 1 || ph < 1 || pw * ph > PixelBuffer::kMaxPixels) return nullptr;
    PixelBuffer out(static_cast<int>(pw), static_cast<int>(ph));
    bool drawn = false;
    {
        internal::SurfacePtr surface = internal::wrapPixels(out);
        cairo_t* cr = cairo_create(surface.get());
        const RsvgRectangle viewport{0, 0, size->width * scale, size->height * scale};
        // The viewport covers the whole buffer, so the document is scaled to fill it.
        drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
    }
    if (error) g_error_free(error);
    if (!drawn) return nullptr;
    return Image::fromPixels(std::move(out), scale);
}

}  // namespace gfx
