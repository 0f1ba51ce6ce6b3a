#pragma once

#include <cstdint>

namespace foundation::testing {

// How many tasks have been posted to the main run loop since the process
// began. With waitForMainPosts a test lets replies from other threads queue up
// without running them, so that they run in one turn as they can in the app.
std::uint64_t mainPostCount();

// Blocks, without turning the main run loop, until mainPostCount() reaches
// count or timeoutSeconds of real time pass; true when it was reached.
bool waitForMainPosts(std::uint64_t count, double timeoutSeconds = 5);

}  // namespace foundation::testing
