/*
 * Draws a line on one edge of a button. Each public function computes a strip rectangle from the
 * button's current frame size and passes it to addBorder. addBorder puts a new coloured layer on
 * the button's layer, so repeated calls stack further lines.
 */
#include "ui/UIButton+Border.h"

namespace {

void addBorder(ui::Button& button, const gfx::Color& color, const gfx::Rect& frame) {
    auto border = ui::Layer::layer();
    border->setBackgroundColor(color);
    border->setFrame(frame);
    button.layer()->addSublayer(border);
}

}  // namespace

void addTopBorderWithColor(ui::Button& button, const gfx::Color& color, double width) {
    const gfx::Size s = button.frame().size;
    addBorder(button, color, {0, 0, s.width, width});
}

void addBottomBorderWithColor(ui::Button& button, const gfx::Color& color, double width) {
    const gfx::Size s = button.frame().size;
    // Example: a 44-high button with width 1 gets its strip at y = 43, spanning the full width.
    addBorder(button, color, {0, s.height - width, s.width, width});
}

void addLeftBorderWithColor(ui::Button& button, const gfx::Color& color, double width) {
    const gfx::Size s = button.frame().size;
    addBorder(button, color, {0, 0, width, s.height});
}

void addRightBorderWithColor(ui::Button& button, const gfx::Color& color, double width) {
    const gfx::Size s = button.frame().size;
    addBorder(button, color, {s.width - width, 0, width, s.height});
}
