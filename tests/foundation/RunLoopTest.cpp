#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using foundation::DispatchQueue;
using foundation::RunLoop;
using foundation::Timer;

class RunLoopTest : public zvtest::PlatformTest {};

TEST_F(RunLoopTest, MainQueueRunsFifoAndNeverInline) {
    std::vector<int> order;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        // Posted from inside a task: runs on a later turn, after 2.
        DispatchQueue::main().async([&] { order.push_back(3); });
    });
    DispatchQueue::main().async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    RunLoop::main().runOnce();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    time.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, AdvanceRunsDelayedCallsInTimeOrder) {
    std::vector<std::string> order;
    auto& main = DispatchQueue::main();
    foundation::dispatchAfter(3, main, [&] { order.push_back("c3"); });
    foundation::dispatchAfter(1, main, [&] {
        order.push_back("a1");
        // Scheduled at t=1 for t=2.5: must run before c3 within the same advance.
        foundation::dispatchAfter(1.5, main, [&] { order.push_back("b2.5"); });
    });
    foundation::dispatchAfter(1, main, [&] { order.push_back("a1'"); });
    auto cancelled = foundation::dispatchAfter(2, main, [&] { order.push_back("never"); });
    cancelled->cancel();

    time.advance(0.5);
    EXPECT_TRUE(order.empty());
    time.advance(5);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a1'", "b2.5", "c3"}));
}

TEST_F(RunLoopTest, ClockMovesToEachFireTimeDuringAdvance) {
    std::vector<double> seen;
    const double start = time.now();
    foundation::dispatchAfter(2, DispatchQueue::main(),
                              [&] { seen.push_back(RunLoop::main().now() - start); });
    time.advance(10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0], 2.0);
    EXPECT_DOUBLE_EQ(time.now() - start, 10.0);
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    int fired = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
        if (++fired == 3) t.invalidate();
    });
    time.advance(0.99);
    EXPECT_EQ(fired, 0);
    time.advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, OneShotTimerFireAndInvalidate) {
    int fired = 0;
    auto timer = Timer::scheduled(5, false, [&](Timer&) { ++fired; });
    timer->fire();  // fires now and ends a one-shot timer
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    time.advance(10);
    EXPECT_EQ(fired, 1);

    auto other = Timer::scheduled(1, false, [&](Timer&) { ++fired; });
    other->invalidate();
    time.advance(2);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, TimerIsKeptAliveByTheRunLoopWhileValid) {
    int fired = 0;
    Timer::scheduled(1, false, [&](Timer&) { ++fired; });  // handle dropped at once
    time.advance(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, SerialQueueRunsInOrderOnOneThread) {
    DispatchQueue q("com.zorvel.test");
    std::vector<int> order;
    std::atomic<int> overlap{0}, maxOverlap{0};
    for (int i = 0; i < 100; ++i) {
        q.async([&, i] {
            int now = ++overlap;
            if (now > maxOverlap) maxOverlap = now;
            order.push_back(i);
            --overlap;
        });
    }
    q.sync([] {});
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxOverlap.load(), 1);
}

TEST_F(RunLoopTest, SyncOnOwnQueueRunsInlineInsteadOfDeadlocking) {
    DispatchQueue q("com.zorvel.reentrant");
    bool inner = false;
    q.sync([&] {
        EXPECT_TRUE(q.isCurrent());
        q.sync([&] { inner = true; });
    });
    EXPECT_TRUE(inner);
}

TEST_F(RunLoopTest, GlobalQueueRunsBlockingWorkConcurrently) {
    // Two tasks that wait for each other only finish if they run at once.
    std::atomic<int> arrived{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 2; ++i) {
        DispatchQueue::global().async([&] {
            ++arrived;
            while (arrived < 2) std::this_thread::yield();
            ++done;
        });
    }
    EXPECT_TRUE(time.waitFor([&] { return done == 2; }, 10));
}

TEST_F(RunLoopTest, WorkFromAnotherThreadReachesTheMainQueue) {
    bool onMain = false;
    DispatchQueue::global().async(
        [&] { DispatchQueue::main().async([&] { onMain = RunLoop::main().isCurrentThread(); }); });
    EXPECT_TRUE(time.waitFor([&] { return onMain; }));
}

TEST_F(RunLoopTest, MainSyncFromBackgroundWaitsForTheMainThread) {
    std::atomic<bool> finished{false};
    int value = 0;
    DispatchQueue::global().async([&] {
        DispatchQueue::main().sync([&] { value = 42; });
        finished = true;
    });
    EXPECT_TRUE(time.waitFor([&] { return finished.load(); }));
    EXPECT_EQ(value, 42);
}

// A worker still waiting for the main thread when a test ends: the teardown
// runs what it waits for, so the worker finishes with its work done rather
// than hanging on (and holding up every later test of the process).
TEST_F(RunLoopTest, TeardownLetsAWorkerWaitingForTheMainThreadFinish) {
    std::atomic<bool> asked{false};
    std::atomic<bool> finished{false};
    bool ran = false;
    {
        zvtest::ManualTime ending;
        DispatchQueue::global().async([&] {
            asked = true;
            DispatchQueue::main().sync([&] { ran = true; });
            finished = true;
        });
        while (!asked) std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, DispatchAfterToASerialQueueUsesTheRunLoopClock) {
    DispatchQueue q("com.zorvel.delayed");
    std::atomic<bool> ran{false};
    foundation::dispatchAfter(15, q, [&] { ran = true; });
    time.advance(14);
    q.drain();
    EXPECT_FALSE(ran);
    time.advance(1);
    q.drain();
    EXPECT_TRUE(ran);
}

// A queue's owner released by the queue's own last task: the worker goes on
// locking the queue's state after the owner (and the queue) are destroyed.
TEST_F(RunLoopTest, TaskMayDestroyItsOwnQueue) {
    struct Owner {
        DispatchQueue queue{"com.zorvel.owned"};
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    std::atomic<bool> ran{false};
    Owner& o = *owner;
    o.queue.async([&ran, owner = std::move(owner)] { ran = true; });
    EXPECT_TRUE(time.waitFor([&] { return ran && watch.expired(); }));
    // Give the worker time to touch whatever it still touches (AddressSanitizer
    // reports a use after free here).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(RunLoopTest, DelayedCallOutlivesItsQueue) {
    std::atomic<bool> ran{false};
    {
        DispatchQueue q("com.zorvel.shortLived");
        foundation::dispatchAfter(5, q, [&] { ran = true; });
    }
    time.advance(5);
    EXPECT_TRUE(time.waitFor([&] { return ran.load(); }));
}

// Timers and delayed calls run on the run loop's clock, which the app takes
// from the monotonic clock; dates read the wall clock. A clock far from the
// wall time shows which is read where.
TEST_F(RunLoopTest, TimersFollowTheRunLoopClockAndDatesTheWallClock) {
    struct SteppedClock : foundation::Clock {
        std::atomic<double> seconds{100};
        double now() const override { return seconds; }
    };
    auto clock = std::make_shared<SteppedClock>();
    RunLoop::main().setClock(clock);
    int ticks = 0;
    bool delayed = false;
    auto timer = Timer::scheduled(1, true, [&](Timer&) { ++ticks; });
    foundation::dispatchAfter(2.5, DispatchQueue::main(), [&] { delayed = true; });
    const struct {
        double step;
        int ticks;
        bool delayed;
    } steps[] = {{0.5, 0, false}, {0.5, 1, false}, {1, 2, false}, {0.5, 2, true}};
    for (const auto& s : steps) {
        clock->seconds = clock->seconds + s.step;
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(ticks, s.ticks) << clock->seconds;
        EXPECT_EQ(delayed, s.delayed) << clock->seconds;
        const double wall =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        EXPECT_NEAR(foundation::nowSeconds(), wall, 5);
    }
    timer->invalidate();
}

// A dropped task's captures may call the run loop from their destructor.
TEST_F(RunLoopTest, DroppedTasksAreDestroyedOutsideTheLock) {
    struct CallsBack {
        ~CallsBack() { RunLoop::main().pendingTimerCount(); }
    };
    auto& loop = RunLoop::main();
    auto id = loop.scheduleAfter(5, [guard = std::make_shared<CallsBack>()] {});
    loop.cancel(id);
    loop.scheduleAfter(5, [guard = std::make_shared<CallsBack>()] {});
    loop.post([guard = std::make_shared<CallsBack>()] {});
    loop.reset();
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}
