#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace zvtest {

// Drives the main run loop turn by turn until a condition holds, as
// ManualTime::waitFor does, and notes when each turn's work (not the wait for
// work) began and ended on the steady clock.
class MainTurnMeter {
  public:
    using Clock = std::chrono::steady_clock;

    bool runUntil(const std::function<bool()>& pred, double realTimeoutSeconds = 30.0) {
        auto& loop = foundation::RunLoop::main();
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(realTimeoutSeconds));
        while (!pred()) {
            if (Clock::now() >= deadline) return false;
            const auto start = Clock::now();
            if (loop.runOnce() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            turns_.push_back({start, Clock::now()});
        }
        return true;
    }
    // Whether a turn was under way at that moment: the screens stood still
    // through it (a turn that waited for something let go then).
    bool aTurnSpanned(Clock::time_point moment) const {
        return std::any_of(turns_.begin(), turns_.end(), [&](const Turn& turn) {
            return turn.start < moment && moment < turn.end;
        });
    }

  private:
    struct Turn {
        Clock::time_point start, end;
    };
    std::vector<Turn> turns_;
};

}  // namespace zvtest
