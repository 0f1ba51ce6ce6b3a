#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"

// Lets a small button take touches in a margin around it. The margins are
// kept on the button (as single-precision values) and its pointInside
// answers for the enlarged rectangle.
void setEnlargeEdge(ui::Button& button, double size);
void setEnlargeEdgeWithTop(ui::Button& button, double top, double right, double bottom,
                           double left);
// The bounds grown by the margins once they are set; otherwise the bounds.
gfx::Rect enlargedRect(const ui::Button& button);
