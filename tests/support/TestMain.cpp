#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/kits/analytics/Analytics.h"

// A ThreadSanitizer build reads the repository's suppressions (races inside
// system libraries, not ours) and shows both stacks of a lock-order inversion.
#if defined(__SANITIZE_THREAD__) && defined(ZORVEL_TSAN_OPTIONS)
extern "C" const char* __tsan_default_options() {
    return ZORVEL_TSAN_OPTIONS;
}
#endif

// The address preset checks undefined behaviour too, which by itself only
// prints: a finding fails the test instead of scrolling past in a passing one.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
#endif

// Managers start work on background threads (configuration, sign-in
// requests, uploads) that a test may leave running when it ends. Ending the
// process without running static destructors keeps those threads from
// touching objects that are being torn down; the results are printed by then.
// (_exit rather than _Exit: a sanitizer sees it and fails a run that reported.)
// The tests of a suite share a process: each starts with no analytics events,
// as it would in a process of its own.
class FreshAnalytics : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { kits::Analytics::shared().reset(); }
};

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshAnalytics);
    const int result = RUN_ALL_TESTS();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(result);
}
