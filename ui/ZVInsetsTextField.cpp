/*
 * Insets both the drawn text and the editing area by the same dx and dy, so the cursor lines up
 * with the shown text.
 */
#include "ui/ZVInsetsTextField.h"

ZVInsetsTextField::ZVInsetsTextField(double dx, double dy) : ZVInsetsTextField({}, dx, dy) {}

ZVInsetsTextField::ZVInsetsTextField(const gfx::Rect& frame, double dx, double dy)
    : ui::TextField(frame), dx_(dx), dy_(dy) {}

gfx::Rect ZVInsetsTextField::textRectForBounds(const gfx::Rect& bounds) const {
    return bounds.insetBy(dx_, dy_);
}

gfx::Rect ZVInsetsTextField::editingRectForBounds(const gfx::Rect& bounds) const {
    return bounds.insetBy(dx_, dy_);
}
