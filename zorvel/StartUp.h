#pragma once

#include <memory>

class AppDelegate;

namespace zorvel {

// Everything the app does before the host shows it: the main run loop on
// this thread, named images from the bundle, the screen, then the launch of
// the application delegate (whose first screen follows a second later).
// Returns the delegate (the caller keeps it for the app's lifetime).
std::shared_ptr<AppDelegate> startApplication();

}  // namespace zorvel
