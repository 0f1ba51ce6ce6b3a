#include "camera/KTSharedContext.h"

#include <cmath>

#include "platform/graphics/Context.h"

KTSharedContext& KTSharedContext::shared() {
    static KTSharedContext context;
    return context;
}

gfx::ImagePtr KTSharedContext::drawImage(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                                         const gfx::Rect& from, gfx::Size pixels) const {
    const int w = int(std::lround(pixels.width)), h = int(std::lround(pixels.height));
    if (!frame || frame->width <= 0 || frame->height <= 0 || w <= 0 || h <= 0 || from.isEmpty())
        return nullptr;
    gfx::BitmapSurface surface(w, h, 1);
    const double sx = w / from.width(), sy = h / from.height();
    const gfx::Image image(frame, 1.0, gfx::ImageOrientation::Up);
    surface.context().drawImage(
        image, {-from.x() * sx, -from.y() * sy, frame->width * sx, frame->height * sy});
    return surface.makeImage();
}
