#pragma once

#include <string>

#include "platform/graphics/Context.h"
#include "platform/ui/ViewController.h"

namespace ui {

// The status bar's text for a moment: the local time as "HH:MM".
std::string statusBarTimeText(double time);

// Draws the status bar over the frame: signal dots at the left, the time in
// the middle and a full battery at the right, dark or light by the style.
void drawStatusBar(gfx::Context& context, const gfx::Rect& frame, StatusBarStyle style,
                   double time);

}  // namespace ui
