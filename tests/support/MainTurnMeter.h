#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace zvtest {

// Drives the main run loop turn by turn until a condition holds, as
// ManualTime::waitFor does, and times each turn's work (not the wait for
// work) on the steady clock: the longest turn is the longest time the
// screens stood still.
class MainTurnMeter {
  public:
    bool runUntil(const std::function<bool()>& pred, double realTimeoutSeconds = 30.0) {
        using Clock = std::chrono::steady_clock;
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
            longest_ =
                std::max(longest_, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return true;
    }
    // Seconds.
    double longestTurn() const { return longest_; }

  private:
    double longest_ = 0;
};

}  // namespace zvtest
