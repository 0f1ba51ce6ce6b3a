#pragma once

namespace ui {
class View;
}

// The spinning of image views (loading marks, the pre-call overlay's image).

// Adds to the view's layer, under the key "360", a turn of
// "transform.rotation" from 0 to 2π over the duration, repeated that many
// times; a repeat count of 0 spins until stopped.
void rotate360WithDuration(ui::View& view, double duration, float repeatCount);
// Removes every animation of the view's layer.
void stopAllAnimations(ui::View& view);
