#pragma once

#include <atomic>

namespace foundation {

// Where the run loop reads the time. The app uses the system clock; tests
// install a ManualClock and move time forward through RunLoop::advance.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual double now() const = 0;
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
  public:
    double now() const override;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 1'800'000'000.0) : now_(start) {}
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    void set(double t) { now_.store(t); }

  private:
    std::atomic<double> now_;
};

}  // namespace foundation
