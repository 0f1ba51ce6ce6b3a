#pragma once

#include <optional>

#include "platform/host/HostOptions.h"

namespace host {

// The desktop window (SDL2): 375 × 667 points at a scale that fits the
// desktop, drawing what is shown at up to 60 frames a second when something
// changed, with the mouse as a finger, the wheel scrolling, typing into the
// first responder and the clipboard shared. Focus makes the app active;
// losing it sends the app to the background. Closing the window ends the
// app. None when no window could be opened.
std::optional<int> runWindowed(const HostOptions& options);

}  // namespace host
