#pragma once

#include <vector>

namespace av {

// The platform's system sounds by id. Only the vibration is known here, and
// there is no motor: nothing sounds in its place. Main thread.
class SystemSound {
  public:
    static constexpr unsigned kVibrate = 4095;

    // Whether the sound could play: false for the vibration (no motor) and
    // for any other id.
    static bool play(unsigned soundId);

    // Test-only: the ids asked for, in order, since the last reset.
    static const std::vector<unsigned>& requests();
    static void resetRequests();
};

}  // namespace av
