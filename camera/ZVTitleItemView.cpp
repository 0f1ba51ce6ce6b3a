/*
 * Draws a subtitle as a label with two extra passes taken from its item's style. First comes an
 * outline stroked in the outline colour, then a soft shadow rendered into a bitmap and blurred,
 * and last the normal fill. The view holds its item weakly and reads the style at every draw. Each
 * layout matches the dashed border layer to the bounds, and setting a shadow asks for a redraw.
 */
#include "camera/ZVTitleItemView.h"

#include <algorithm>
#include <cmath>
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"

#include "platform/graphics/Context.h"
#include "platform/ui/render/Blur.h"
#include "ui/UIColor+Hex.h"

namespace {

// The text in the shadow's colour, blurred in a bitmap at the context's
// pixel scale and drawn where the text's layout goes, moved by the offset.
void drawTextShadow(gfx::Context& context, const gfx::TextLayout& layout, gfx::Point origin,
                    const ZVTextShadow& shadow) {
    // The pixel scale is the square root of the transform's area factor, at least 1: a uniform 2×
    // transform has determinant 4, so the scale is 2.
    const gfx::AffineTransform t = context.transform();
    const double scale = std::max(1.0, std::sqrt(std::abs(t.a * t.d - t.b * t.c)));
    const double blur = std::max(0.0, shadow.blurRadius);
    // Room for the blur to spread around the text: a blur of 5.3 gives a margin of ceil(5.3) + 2 =
    // 8.
    const double margin = std::ceil(blur) + 2;
    const gfx::Size size{layout.size().width + 2 * margin, layout.size().height + 2 * margin};
    // The shadow is skipped when the bitmap would exceed 16 million pixels, so very large text is
    // drawn without one.
    if (size.width * scale * size.height * scale > 16e6) return;
    auto surface = gfx::BitmapSurface::forSize(size, scale);
    surface.context().drawText(layout, {margin, margin}, shadow.color);
    const gfx::ImagePtr drawn = surface.makeImage();
    if (!drawn) return;
    gfx::PixelBuffer pixels = drawn->pixels();
    // Blurs with half the shadow's radius, converted from points to pixels.
    ui::gaussianBlur(pixels, blur / 2 * scale);
    // Drawn back in points, the margin taken off the origin so that the bitmap's text lands on the
    // label's text, then moved by the offset.
    context.drawImage(*gfx::Image::fromPixels(std::move(pixels), scale),
                      gfx::Rect{origin.x - margin + shadow.offset.width,
                                origin.y - margin + shadow.offset.height, size.width, size.height});
}

}  // namespace

ZVTitleItemView::ZVTitleItemView(const std::shared_ptr<ZVTitleItem>& item) {
    setupBorderView();
    // A weak pointer, so the view does not keep its item alive.
    remixItem_ = item;
}

std::shared_ptr<ZVRemixItem> ZVTitleItemView::remixItem() const {
    return remixItem_.lock();
}

void ZVTitleItemView::setupBorderView() {
    border_ = ui::ShapeLayer::layer();
    border_->setName("border");
    border_->setStrokeColor(gfx::Color::rgba(1, 1, 0));
    border_->setFillColor(std::nullopt);
    border_->setCornerRadius(5);
    border_->setLineDashPattern({4, 2});
    layer()->addSublayer(border_);
}

void ZVTitleItemView::setTextShadow(std::optional<ZVTextShadow> shadow) {
    textShadow_ = shadow;
    // The shadow is only used in drawTextInRect, so a redraw is needed for it to show.
    setNeedsDisplay();
}

void ZVTitleItemView::layoutSubviews() {
    ui::Label::layoutSubviews();
    gfx::Path path;
    path.addRect(bounds());
    // Redone on every layout, so the border keeps matching the bounds the item sets on the layer.
    border_->setPath(path);
    border_->setFrame(bounds());
}

void ZVTitleItemView::drawTextInRect(gfx::Context& context, const gfx::Rect& rect) {
    const auto item = remixItem_.lock();
    const auto style = item ? item->config() : nullptr;
    // The outline pass runs only with a style. save and restore keep its width, join and stroke
    // colour from reaching the fill pass.
    if (style) {
        context.save();
        context.setLineWidth(style->outlineWidth().value_or(0));
        context.setLineJoin(gfx::LineJoin::Round);
        context.setTextDrawingMode(gfx::TextDrawingMode::Stroke);
        context.setStrokeColor(
            colorWithHexColorString(style->outlineColor().value_or(""),
                                    static_cast<float>(style->outlineColorAlpha().value_or(0))));
        // The label's own text drawing, in stroke mode, gives the outline.
        ui::Label::drawTextInRect(context, rect);
        context.restore();
    }
    // The label's own shadow is never set, so its offset needs no reset here;
    // the text's shadow comes from its attributes.
    context.setTextDrawingMode(gfx::TextDrawingMode::Fill);
    // The shadow goes down before the fill so the text covers it; empty text skips the layout
    // work.
    if (textShadow_ && !text().empty()) {
        const gfx::TextLayout layout = layoutInRect(rect);
        drawTextShadow(context, layout, textOrigin(rect, layout), *textShadow_);
    }
    // The fill pass, drawn over the outline and the shadow.
    ui::Label::drawTextInRect(context, rect);
}
