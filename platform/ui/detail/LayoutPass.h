#pragma once

namespace ui::detail {

// Asks for a layout pass over every window on a later run loop turn (once,
// however often it is asked before the pass runs).
void scheduleLayoutPass();

}  // namespace ui::detail
