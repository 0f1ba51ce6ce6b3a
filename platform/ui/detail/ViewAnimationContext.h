#pragma once

#include "platform/ui/AnimationValue.h"

namespace ui {
class View;
}

namespace ui::detail {

// True inside the changes of a view animation with animations enabled.
bool isRecordingViewAnimations();
// Called by a view's animatable setters: adds the animation from the old
// presented value to the new model value when a view animation is recording.
void recordViewAnimation(View& view, const char* keyPath, AnimationValue from, AnimationValue to);

}  // namespace ui::detail
