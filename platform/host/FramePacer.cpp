/*
 * Paces frames from a dirty flag, an animating flag and the time of the last presented frame.
 */
#include "platform/host/FramePacer.h"

#include <algorithm>

namespace host {

bool FramePacer::due(double now, bool animating) const {
    // The microsecond of slack keeps rounding from pushing a frame that is exactly one interval
    // late into the next turn.
    return (dirty_ || animating) && now - last_ >= interval_ - 1e-6;
}

void FramePacer::presented(double now) {
    dirty_ = false;
    last_ = now;
}

double FramePacer::wait(double now, bool animating, double idleWait) const {
    if (!dirty_ && !animating) return idleWait;
    return std::clamp(last_ + interval_ - now, 0.0, idleWait);
}

}  // namespace host
