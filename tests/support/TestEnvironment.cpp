#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/foundation/DispatchQueueTesting.h"

namespace zvtest {

namespace fs = std::filesystem;

TempHome::TempHome() {
    std::random_device rd;
    for (;;) {
        path_ = fs::temp_directory_path() / ("zorvel-test-" + std::to_string(rd()));
        if (fs::create_directory(path_)) break;
    }
    if (const char* prev = std::getenv("ZORVEL_HOME")) {
        previous_ = prev;
        hadPrevious_ = true;
    }
    setenv("ZORVEL_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (hadPrevious_)
        setenv("ZORVEL_HOME", previous_.c_str(), 1);
    else
        unsetenv("ZORVEL_HOME");
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ManualTime::ManualTime(double start) : clock_(std::make_shared<foundation::ManualClock>(start)) {
    auto& loop = foundation::RunLoop::main();
    loop.reset();
    loop.bindToCurrentThread();
    loop.setClock(clock_);
}

ManualTime::~ManualTime() {
    // A worker still running would post into the next test's run loop, or read
    // the clock and the state that the reset below drops: let it finish first.
    // Meanwhile the main queue keeps running, so a worker waiting for the main
    // thread (a sync) gets its turn.
    auto& loop = foundation::RunLoop::main();
    bool finished = false;
    for (int i = 0; i < 600 && !finished; ++i) {
        finished = foundation::testing::waitForOutstandingWork(0.05);
        if (!finished) loop.runUntilIdle();
    }
    if (!finished) ADD_FAILURE() << "a queue's task still runs 30 s after the test";
    loop.reset();
    loop.setClock(nullptr);
}

fs::path sourceDir() {
    if (const char* dir = std::getenv("ZORVEL_SOURCE_DIR")) return dir;
#ifdef ZORVEL_SOURCE_DIR
    return ZORVEL_SOURCE_DIR;
#else
    return fs::current_path();
#endif
}

}  // namespace zvtest
