#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Clock.h"

namespace foundation {

// The main run loop: owns the main queue (first in, first out, always on a
// later turn) and every timer and delayed call. Time comes from a Clock that
// tests replace with a ManualClock.
class RunLoop {
  public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    static RunLoop& main();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Any thread.
    void post(Task task);
    TimerId scheduleAt(double fireTime, Task task);
    TimerId scheduleAfter(double seconds, Task task);
    void cancel(TimerId id);
    double now() const;

    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;

    // The thread that drives the loop; the first caller of main() until rebound.
    void bindToCurrentThread();
    bool isCurrentThread() const;

    // Driving, from the loop's own thread.
    // Runs the posted tasks and the timers due now; tasks posted meanwhile
    // wait for the next turn. Returns how many ran.
    std::size_t runOnce();
    // Waits up to maxWait real seconds for work (a post, or a timer falling
    // due on a real clock), then runs one turn.
    std::size_t waitAndRunOnce(double maxWaitSeconds);
    // Turns until nothing is posted and no timer is due.
    void runUntilIdle();
    // Manual clock only: moves time forward, running every timer and delayed
    // call due by then in time order, with idle turns in between.
    void advance(double seconds);
    // Turns until pred() holds or realTimeout seconds pass (posts from other
    // threads wake it). Returns pred().
    bool runUntil(const std::function<bool()>& pred, double realTimeoutSeconds = 10.0);
    void run();
    void stop();

    // Drops all posted work and timers (tests, between cases).
    void reset();
    std::size_t pendingTimerCount() const;
    // Fire time of the earliest timer, if any.
    bool nextTimerTime(double* when) const;

  private:
    struct TimerEntry {
        TimerId id;
        Task task;
    };
    std::size_t runTimersDue(double now);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> posted_;
    // (fire time, sequence) keeps equal times in scheduling order.
    std::map<std::pair<double, std::uint64_t>, TimerEntry> timers_;
    std::map<TimerId, std::pair<double, std::uint64_t>> timerIndex_;
    std::uint64_t nextSeq_ = 1;
    std::shared_ptr<Clock> clock_;
    std::thread::id thread_;
    bool stopping_ = false;
};

// Timers on the main run loop. While valid, the run loop keeps the timer.
class Timer : public std::enable_shared_from_this<Timer> {
  public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);

    void fire();
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    double fireDate() const { return fireTime_; }

    Timer(double interval, bool repeats, Block block);

  private:
    void arm(double at);

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    double fireTime_ = 0;
    RunLoop::TimerId pending_ = 0;
};

}  // namespace foundation
