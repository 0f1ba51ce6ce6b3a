/*
 * Stores touch margins on a button, rounded to single precision, and reports the enlarged
 * rectangle they produce.
 */
#include "ui/UIButton+EnlargeEdge.h"

namespace {

double single(double v) {
    return static_cast<float>(v);
}

}  // namespace

void setEnlargeEdge(ui::Button& button, double size) {
    setEnlargeEdgeWithTop(button, size, size, size, size);
}

void setEnlargeEdgeWithTop(ui::Button& button, double top, double right, double bottom,
                           double left) {
    // The inset type takes top, left, bottom, right, so the right and left arguments change places
    // here.
    button.setTouchAreaOutsets(
        gfx::EdgeInsets{single(top), single(left), single(bottom), single(right)});
}

gfx::Rect enlargedRect(const ui::Button& button) {
    const gfx::Rect b = button.bounds();
    const auto& m = button.touchAreaOutsets();
    if (!m) return b;
    // Example: 20 × 20 bounds with margins of 10 give (-10, -10, 40, 40).
    return {b.x() - m->left, b.y() - m->top, b.width() + m->left + m->right,
            b.height() + m->top + m->bottom};
}
