/*
 * Implements the main run loop: a mutex-guarded FIFO of posted tasks, plus timers ordered by (fire
 * time, sequence) with a second map from id to that key so cancel can find a timer. The driving
 * methods swap out the posted batch or collect the due timer ids under the lock, then run each
 * task unlocked, so tasks may post, schedule or cancel. Time comes from a replaceable Clock, and
 * advance steps a ManualClock through the timer times. Timer builds repeating and one-shot timers
 * on scheduleAt and is kept alive by its scheduled task.
 */
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace foundation {

// Timers, delays and animations run on this clock, so it must not jump when
// the wall clock is set: the monotonic clock, counted from the wall-clock
// time the process first read it. Dates read the wall clock (Date::now).
double SystemClock::now() const {
    using namespace std::chrono;
    // Both statics are set on the first call: if the wall clock then reads 1000.0 and 2.5 s of
    // steady time pass, a later call returns 1002.5 whatever the wall clock has been set to since.
    static const double wallAtStart =
        duration<double>(system_clock::now().time_since_epoch()).count();
    static const steady_clock::time_point steadyAtStart = steady_clock::now();
    return wallAtStart + duration<double>(steady_clock::now() - steadyAtStart).count();
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = [] {
        auto* l = new RunLoop();  // never destroyed: queues may post at exit
        return l;
    }();
    return *loop;
}

// The loop starts bound to the constructing thread; for main() that is the first thread to call
// it.
RunLoop::RunLoop() : clock_(std::make_shared<SystemClock>()), thread_(std::this_thread::get_id()) {}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    wake_.notify_all();
}

RunLoop::TimerId RunLoop::scheduleAt(double fireTime, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        // nextSeq_ serves as both the public id and the tie-breaking sequence, so timers at equal
        // times fire in scheduling order.
        id = nextSeq_++;
        auto key = std::make_pair(fireTime, id);
        timers_.emplace(key, TimerEntry{id, std::move(task)});
        timerIndex_.emplace(id, key);
    }
    wake_.notify_all();
    return id;
}

RunLoop::TimerId RunLoop::scheduleAfter(double seconds, Task task) {
    // A delay of zero or less becomes now, so the task fires on the next turn that runs timers.
    return scheduleAt(now() + (seconds > 0 ? seconds : 0), std::move(task));
}

void RunLoop::cancel(TimerId id) {
    // The dropped task is destroyed after the lock is released: its captures'
    // destructors may call back into the run loop.
    std::optional<TimerEntry> dropped;
    {
        std::lock_guard lock(mutex_);
        auto it = timerIndex_.find(id);
        if (it == timerIndex_.end()) return;
        auto timer = timers_.find(it->second);
        if (timer != timers_.end()) {
            dropped.emplace(std::move(timer->second));
            timers_.erase(timer);
        }
        timerIndex_.erase(it);
    }
}

double RunLoop::now() const {
    // The clock pointer is copied under the lock and called outside it, so a concurrent setClock
    // cannot destroy the clock during the call.
    std::shared_ptr<Clock> c;
    {
        std::lock_guard lock(mutex_);
        c = clock_;
    }
    return c->now();
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::shared_ptr<Clock> RunLoop::clock() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

void RunLoop::bindToCurrentThread() {
    std::lock_guard lock(mutex_);
    thread_ = std::this_thread::get_id();
}

bool RunLoop::isCurrentThread() const {
    std::lock_guard lock(mutex_);
    return thread_ == std::this_thread::get_id();
}

std::size_t RunLoop::runTimersDue(double now) {
    std::size_t ran = 0;
    // Only timers due at the start of the turn; ones they schedule wait.
    std::vector<TimerId> due;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, entry] : timers_) {
            if (key.first > now) break;
            due.push_back(entry.id);
        }
    }
    for (TimerId id : due) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            auto it = timerIndex_.find(id);
            if (it == timerIndex_.end()) continue;  // cancelled by an earlier one
            auto t = timers_.find(it->second);
            task = std::move(t->second.task);
            timers_.erase(t);
            timerIndex_.erase(it);
        }
        task();
        ++ran;
    }
    return ran;
}

std::size_t RunLoop::runOnce() {
    // The whole queue is swapped out, so tasks posted by this batch run on the next turn.
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(posted_);
    }
    std::size_t ran = 0;
    for (auto& task : batch) {
        task();
        ++ran;
    }
    ran += runTimersDue(now());
    return ran;
}

std::size_t RunLoop::waitAndRunOnce(double maxWaitSeconds) {
    {
        std::unique_lock lock(mutex_);
        double wait = maxWaitSeconds;
        if (!clock_->isManual() && !timers_.empty()) {
            // A manual clock moves only through advance, so timers cannot shorten the wait. On a
            // real clock, a timer 0.03 s away cuts a 0.1 s wait to 0.03 s, and an overdue timer
            // makes the wait non-positive, so there is no wait.
            double untilTimer = timers_.begin()->first.first - clock_->now();
            if (untilTimer < wait) wait = untilTimer;
        }
        if (posted_.empty() && wait > 0 && !stopping_) {
            wake_.wait_for(lock, std::chrono::duration<double>(wait),
                           [this] { return !posted_.empty() || stopping_; });
        }
    }
    return runOnce();
}

void RunLoop::runUntilIdle() {
    // Bounded so a task that re-posts itself forever cannot hang a test.
    for (int i = 0; i < 100000; ++i) {
        // A turn that ran nothing ends the loop only if nothing has been posted from another
        // thread in the meantime.
        if (runOnce() == 0) {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return;
        }
    }
}

void RunLoop::advance(double seconds) {
    auto c = clock();
    auto* manual = dynamic_cast<ManualClock*>(c.get());
    if (!manual) return;
    const double target = manual->now() + seconds;
    runUntilIdle();
    // Starting at 10, advance(5) with timers at 11 and 13 sets the clock to 11, then 13, then 15,
    // with idle turns after each. Timers that those turns schedule for 15 or earlier also run, and
    // an overdue timer never moves the clock back.
    for (;;) {
        double when;
        if (!nextTimerTime(&when) || when > target) break;
        if (when > manual->now()) manual->set(when);
        runUntilIdle();
    }
    manual->set(target);
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realTimeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(realTimeoutSeconds));
    runOnce();
    while (!pred()) {
        auto left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return pred();
        // Waits in slices of at most 0.05 s, so pred is rechecked even when no post wakes the
        // loop.
        waitAndRunOnce(left < 0.05 ? left : 0.05);
    }
    return true;
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // Because the flag is cleared here, a stop() made before run() starts does not end it.
        stopping_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        waitAndRunOnce(0.1);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void RunLoop::reset() {
    // As in cancel: destroy what is dropped outside the lock.
    std::deque<Task> posted;
    std::map<std::pair<double, std::uint64_t>, TimerEntry> timers;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        timers.swap(timers_);
        timerIndex_.clear();
        stopping_ = false;
    }
}

std::size_t RunLoop::pendingTimerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

bool RunLoop::nextTimerTime(double* when) const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return false;
    *when = timers_.begin()->first.first;
    return true;
}

// --- Timer -------------------------------------------------------------------

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0.0001 ? interval : 0.0001),
      repeats_(repeats),
      block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    auto t = std::make_shared<Timer>(interval, repeats, std::move(block));
    t->arm(RunLoop::main().now() + t->interval_);
    return t;
}

void Timer::arm(double at) {
    fireTime_ = at;
    auto self = shared_from_this();  // the run loop keeps a valid timer alive
    pending_ = RunLoop::main().scheduleAt(at, [self] {
        if (!self->valid_) return;
        self->pending_ = 0;
        // Re-arming before the block runs lets the block's invalidate() cancel the next firing.
        if (self->repeats_) {
            // Missed intervals are skipped, as the platform does.
            double next = self->fireTime_ + self->interval_;
            double now = RunLoop::main().now();
            while (next <= now) next += self->interval_;
            self->arm(next);
        } else {
            self->valid_ = false;
        }
        // The block is copied, so it stays alive if it invalidates the timer and clears block_
        // while running.
        auto block = self->block_;
        if (block) block(*self);
        if (!self->valid_) self->block_ = nullptr;
    });
}

// A manual fire leaves the schedule alone; a repeating timer keeps its next firing.
void Timer::fire() {
    if (!valid_) return;
    auto block = block_;
    if (block) block(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (pending_) RunLoop::main().cancel(pending_);
    pending_ = 0;
    block_ = nullptr;  // breaks cycles through captured owners
}

}  // namespace foundation
