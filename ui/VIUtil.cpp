/*
 * Aspect-fit geometry for the photo views. The larger of the width and height ratios divides both
 * sides, so the picture fits inside the given size undistorted. Any non-positive size gives (0,
 * 0).
 */
#include "ui/VIUtil.h"

#include "platform/ui/ImageView.h"

gfx::Size sizeThatFits(const gfx::Image& image, gfx::Size size) {
    const gfx::Size natural = image.size();
    const double w = natural.width, h = natural.height;
    if (!(w > 0) || !(h > 0) || !(size.width > 0) || !(size.height > 0)) return {0, 0};
    const double rw = w / size.width, rh = h / size.height;
    return rw > rh ? gfx::Size{w / rw, h / rw} : gfx::Size{w / rh, h / rh};
}

gfx::Size contentSize(const ui::ImageView& imageView) {
    const auto& image = imageView.image();
    return image ? sizeThatFits(*image, imageView.bounds().size) : gfx::Size{0, 0};
}
