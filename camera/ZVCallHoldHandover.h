#pragma once

#include <utility>

#include "messaging/ZVMessageManager.h"

// Runs a push or pop between two screens that each hold queued calls while
// shown: the leaving one gives its hold back before the coming one takes its
// own, and a call must not start in between.
template <class Step>
void handOverCallHold(Step&& step) {
    auto& core = ZVMessageManager::sharedInstance();
    core.setVoiceForbitWhileViewAppear();
    std::forward<Step>(step)();
    core.setVoiceDisforbitWhileViewDisappear();
}
