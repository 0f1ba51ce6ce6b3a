#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace zvtest {

// A fresh, empty app home ($ZORVEL_HOME) for the lifetime of the object.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Installs a ManualClock on the main run loop; restores the system clock and
// drops leftover work on destruction.
class ManualTime {
  public:
    explicit ManualTime(double start = 1'800'000'000.0);
    ~ManualTime();
    double now() const { return clock_->now(); }
    void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    void runUntilIdle() { foundation::RunLoop::main().runUntilIdle(); }
    // Pumps the main queue until pred holds (work from other threads), real time.
    bool waitFor(const std::function<bool()>& pred, double realTimeoutSeconds = 10.0) {
        return foundation::RunLoop::main().runUntil(pred, realTimeoutSeconds);
    }
    foundation::ManualClock& clock() { return *clock_; }

  private:
    std::shared_ptr<foundation::ManualClock> clock_;
};

// The usual fixture: a fresh home and manual time.
class PlatformTest : public ::testing::Test {
  protected:
    TempHome home;
    ManualTime time;
};

// The source tree (test data, resources).
std::filesystem::path sourceDir();

}  // namespace zvtest
