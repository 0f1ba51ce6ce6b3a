#pragma once

#include "platform/ui/View.h"

namespace ui {

// Keyframe view animations, on the same machinery as View::animate. Inside
// `animations`, each addKeyframe applies its changes over a part of the
// whole (relative start and duration, 0…1). The final values take effect at
// once; each changed property gets one layer keyframe animation over the
// whole time, holding its value between keyframes, and `completion` runs as
// for View::animate: when the clock passes delay + duration, or with
// finished false as soon as its animations are removed.
void animateKeyframes(double duration, double delay, unsigned options,
                      const View::Changes& animations, View::Completion completion = {});
// Only inside the animations of animateKeyframes; elsewhere the changes apply at once.
void addKeyframe(double relativeStartTime, double relativeDuration, const View::Changes& changes);

}  // namespace ui
