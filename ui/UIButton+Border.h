#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"

// A coloured line on one edge of a button, as a plain layer on its layer.
// The line is placed from the button's size at the time of the call and
// does not follow later size changes.
void addTopBorderWithColor(ui::Button& button, const gfx::Color& color, double width);
void addBottomBorderWithColor(ui::Button& button, const gfx::Color& color, double width);
void addLeftBorderWithColor(ui::Button& button, const gfx::Color& color, double width);
void addRightBorderWithColor(ui::Button& button, const gfx::Color& color, double width);
