/*
 * Keeps its own placeholder colour and font, asking for a redraw when either changes. It draws the
 * placeholder itself as one tail-truncated line, aligned like the field's text, inside the box
 * from placeholderDrawingRect.
 */
#include "ui/QJUITextField.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

QJUITextField::QJUITextField() = default;

QJUITextField::QJUITextField(const gfx::Rect& frame) : ui::TextField(frame) {}

void QJUITextField::setPlaceholderColor(const gfx::Color& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void QJUITextField::setPlaceholderFont(const gfx::Font& font) {
    placeholderFont_ = font;
    setNeedsDisplay();
}

gfx::Rect QJUITextField::placeholderDrawingRect(const gfx::Rect& rect) const {
    const double size = placeholderFont_.pointSize();
    // The box's y ignores rect.y(); e.g. a rect of (0, 0, 200, 30) with a 17-point font gives (2,
    // 4.5, 200, 18).
    return {rect.x() + 2, (rect.height() - size) / 2 - 2, rect.width(), size + 1};
}

void QJUITextField::drawPlaceholderInRect(gfx::Context& context, const gfx::Rect& rect) {
    const gfx::Rect box = placeholderDrawingRect(rect);
    context.setFillColor(placeholderColor_);
    gfx::TextAttributes a;
    a.font = placeholderFont_;
    a.foregroundColor = placeholderColor_;
    gfx::TextLayout::Options options;
    options.width = box.width();
    options.numberOfLines = 1;
    options.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    options.alignment = textAlignment();
    // The colour reaches the text through the attributes; the fill colour set above is not used by
    // this layout.
    gfx::TextLayout layout(gfx::AttributedString(placeholder(), a), options);
    layout.draw(context, box.origin);
}
